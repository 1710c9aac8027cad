#include "Api/Protocol/RoomEventData.h"

#include "Common/Logging/StreamableCollection.h"
#include "Common/Logging/TimeLogging.h"

namespace tavrin {
namespace sdk {
namespace api {
namespace protocol {
namespace {

constexpr size_t kRoomEventPrintedMembers = 10;

}  // namespace

std::ostream& operator<<(std::ostream& stream, const RoomEventData& data) {
    stream << "RoomEventData[SessionId=" << data.SessionId << ", RoomId=" << data.RoomId
           << ", EventType=" << data.EventType << ", Members#=" << data.Members.size() << ", Members=";
    // At most the first ten members: an event may list a whole room.
    logging::CollectionSeparator separator("", ", ");
    for (size_t i = 0; i < data.Members.size() && i < kRoomEventPrintedMembers; ++i) {
        stream << separator << data.Members[i];
    }
    stream << ", Room=";
    if (data.Room) {
        stream << *data.Room;
    } else {
        stream << "N/A";
    }
    stream << ", Options=" << logging::MakeStreamableCollection(data.Options) << ", Timestamp=";
    logging::TimeLogging::PrintTimePointInZuluFormat(stream, data.Timestamp);
    return stream << "]";
}

}  // namespace protocol
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
