/*
 * Writes one member update as a single piece of log text: operator<< prints the fields in turn and
 * hands each optional one to a helper template, so an absent field shows as N/A and not as a
 * default value.
 */
#include "Api/Protocol/MemberUpdateData.h"

#include "Common/Logging/StreamableCollection.h"
#include "Common/Logging/TimeLogging.h"

namespace tavrin {
namespace sdk {
namespace api {
namespace protocol {
namespace {

template <typename T>
void PrintMemberUpdateField(std::ostream& stream, const boost::optional<T>& value) {
    if (value) {
        stream << *value;
    } else {
        stream << "N/A";
    }
}

}  // namespace

std::ostream& operator<<(std::ostream& stream, const MemberUpdateData& data) {
    stream << "MemberUpdateData[SessionId=" << data.SessionId << ", ScreenName=";
    PrintMemberUpdateField(stream, data.ScreenName);
    stream << ", Role=";
    PrintMemberUpdateField(stream, data.Role);
    // Tells an update to no streams (1 with an empty list) from one that leaves the streams alone
    // (0).
    stream << ", UpdateStreams=" << (data.UpdateStreams ? 1 : 0)
           << ", Streams=" << logging::MakeStreamableCollection(data.Streams) << ", State=";
    PrintMemberUpdateField(stream, data.State);
    stream << ", LastUpdate=";
    logging::TimeLogging::PrintTimePointInZuluFormat(stream, data.LastUpdate);
    // The cast drops what is below a millisecond: 1,500 microseconds print as 1ms.
    const auto milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(data.LastUpdate.time_since_epoch());
    return stream << " (=" << milliseconds.count() << "ms)]";
}

}  // namespace protocol
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
