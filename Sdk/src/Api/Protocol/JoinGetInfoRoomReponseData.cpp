/*
 * Prints the result of a room join or information request on one line, reusing the printers of its
 * parts.
 */
#include "Api/Protocol/JoinGetInfoRoomReponseData.h"

#include "Common/Logging/StreamableCollection.h"

namespace tavrin {
namespace sdk {
namespace api {
namespace protocol {

std::ostream& operator<<(std::ostream& stream, const JoinGetInfoRoomReponseData& data) {
    stream << "JoinGetInfoRoomReponseData[room=";
    // Room and self are optional and may not be dereferenced when unset, so a default record
    // prints "N/A" for both.
    if (data.room) {
        stream << *data.room;
    } else {
        stream << "N/A";
    }
    stream << ", members=" << logging::MakeStreamableCollection(data.members) << ", self=";
    if (data.self) {
        stream << *data.self;
    } else {
        stream << "N/A";
    }
    return stream << ", options=" << logging::MakeStreamableCollection(data.options) << "]";
}

}  // namespace protocol
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
