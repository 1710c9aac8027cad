#include "Api/Room/RoomEventData.h"

#include "Common/Logging/StreamableCollection.h"
#include "Common/Logging/TimeLogging.h"

namespace tavrin {
namespace sdk {
namespace api {
namespace room {

std::ostream& operator<<(std::ostream& stream, const RoomEventData& data) {
    stream << "RoomEventData[SessionId=" << data.SessionId << ", RoomId=" << data.RoomId
           << ", EventType=" << data.EventType << ", Members#=" << data.Members.size()
           << ", Members=" << logging::MakeStreamableCollection(data.Members) << ", Room=";
    if (data.Room) {
        stream << *data.Room;
    } else {
        stream << "N/A";
    }
    stream << ", Options=" << logging::MakeStreamableCollection(data.Options) << ", Timestamp=";
    logging::TimeLogging::PrintTimePointInZuluFormat(stream, data.Timestamp);
    return stream << "]";
}

}  // namespace room
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
