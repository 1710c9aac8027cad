#include "Api/Room/MemberData.h"

#include "Common/Logging/StreamableCollection.h"
#include "Common/Logging/TimeLogging.h"

namespace tavrin {
namespace sdk {
namespace api {
namespace room {

std::ostream& operator<<(std::ostream& stream, const MemberData& data) {
    stream << "MemberData[SessionId=" << data.SessionId << ", ScreenName=" << data.ScreenName << ", Role=" << data.Role
           << ", Streams=" << logging::MakeStreamableCollection(data.Streams) << ", State=" << data.State
           << ", LastUpdate=";
    logging::TimeLogging::PrintTimePointInZuluFormat(stream, data.LastUpdate);
    const auto milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(data.LastUpdate.time_since_epoch());
    return stream << " (=" << milliseconds.count() << "ms)]";
}

}  // namespace room
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
