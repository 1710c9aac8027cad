/*
 * Writes a chat message and its sender as one bracketed text.
 */
#include "Api/Protocol/ChatMessageData.h"

#include "Common/Logging/TimeLogging.h"

namespace tavrin {
namespace sdk {
namespace api {
namespace protocol {

// The time points are printed by calls that write to the stream themselves, so the output is split
// into statements whose order is the field order.
std::ostream& operator<<(std::ostream& stream, const ChatMessageData& data) {
    stream << "ChatMessageData[Message ID=" << data.MessageId << ", Timestamp=";
    logging::TimeLogging::PrintTimePointInZuluFormat(stream, data.Timestamp);
    stream << ", Deleted Timestamp=";
    logging::TimeLogging::PrintTimePointInZuluFormat(stream, data.DeletedTimestamp);
    // The session id is optional and shown as "N/A" when absent.
    stream << ", From=ChatUserData[SessionId=" << (data.From.SessionId ? *data.From.SessionId : std::string("N/A"))
           << ", ScreenName=" << data.From.ScreenName << ", Role=" << data.From.Role << ", LastUpdate=";
    logging::TimeLogging::PrintTimePointInZuluFormat(stream, data.From.LastUpdate);
    return stream << "], Message=" << data.Message << ", MIME Type=" << data.MimeType << "]";
}

}  // namespace protocol
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
