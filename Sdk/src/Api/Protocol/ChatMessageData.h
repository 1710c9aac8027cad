#pragma once

#include "Api/Common/SystemTimePoint.h"
#include "Api/Protocol/ChatUserData.h"

#include <ostream>
#include <string>

namespace tavrin {
namespace sdk {
namespace api {
namespace protocol {

// One chat message of a room as a plain record. A message not yet accepted by the backend has an empty id.
struct ChatMessageData {
    ChatMessageData(std::string messageId, api::common::SystemTimePoint timestamp,
                    api::common::SystemTimePoint deletedTimestamp, ChatUserData&& from, std::string message,
                    std::string mimeType)
        : MessageId(std::move(messageId)),
          Timestamp(timestamp),
          DeletedTimestamp(deletedTimestamp),
          From(std::move(from)),
          Message(std::move(message)),
          MimeType(std::move(mimeType)) {}

    std::string MessageId;
    api::common::SystemTimePoint Timestamp;
    api::common::SystemTimePoint DeletedTimestamp;
    ChatUserData From;
    std::string Message;
    std::string MimeType;
};

// "ChatMessageData[Message ID=..., Timestamp=..., ..., From=ChatUserData[SessionId=...], Message=..., MIME Type=...]",
// with times in the Zulu form and "N/A" for a sender without session id.
std::ostream& operator<<(std::ostream& stream, const ChatMessageData& data);

}  // namespace protocol
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
