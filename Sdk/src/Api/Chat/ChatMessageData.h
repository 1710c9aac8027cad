#pragma once

#include "Api/Chat/ChatUserData.h"
#include "Api/Common/SystemTimePoint.h"

#include <string>

namespace tavrin {
namespace sdk {
namespace api {
namespace chat {

// One chat message of a room.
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

}  // namespace chat
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
