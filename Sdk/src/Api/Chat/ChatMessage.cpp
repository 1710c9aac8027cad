#include "Api/Chat/ChatMessage.h"

#include "Common/Memory/PooledBlockSize.h"
#include "Common/System/Checks.h"

#include <utility>

namespace tavrin {
namespace sdk {
namespace api {
namespace chat {
namespace {

// The message and its reference counts in one pooled block: a history merge makes and drops them by the hundred.
using ChatMessageAllocator = memory::PooledSharedAllocator<ChatMessage>;

}  // namespace

std::shared_ptr<ChatMessage> ChatMessage::CreateChatMessage(
    const api::protocol::ChatMessageData& data,
    const std::shared_ptr<const api::common::ObservablePropertyFactory>& factory) {
    return std::allocate_shared<ChatMessage>(ChatMessageAllocator(), data, factory);
}

std::shared_ptr<ChatMessage> ChatMessage::CreateChatMessage(
    api::protocol::ChatMessageData&& data,
    const std::shared_ptr<const api::common::ObservablePropertyFactory>& factory) {
    return std::allocate_shared<ChatMessage>(ChatMessageAllocator(), std::move(data), factory);
}

api::protocol::ChatMessageData ChatMessage::GetCurrentState(
    const std::shared_ptr<const tavrin::chat::ChatMessage>& message) {
    if (!message) {
        return api::protocol::ChatMessageData(std::string(), api::common::SystemTimePoint::min(),
                                              api::common::SystemTimePoint(), ChatUser::GetCurrentState(nullptr),
                                              std::string(), std::string());
    }
    return api::protocol::ChatMessageData(message->GetMessageId(), message->GetObservableTimeStamp()->GetValue(),
                                          message->GetObservableDeletedTimeStamp()->GetValue(),
                                          ChatUser::GetCurrentState(message->GetObservableFrom()->GetValue()),
                                          message->GetObservableMessage()->GetValue(),
                                          message->GetObservableMimeType()->GetValue());
}

ChatMessage::ChatMessage(const api::protocol::ChatMessageData& data,
                         const std::shared_ptr<const api::common::ObservablePropertyFactory>& factory)
    : observablePropertyFactory_(factory),
      messageId_(data.MessageId),
      timeStamp_(data.Timestamp, boost::none),
      deletedTimeStamp_(data.DeletedTimestamp, boost::none),
      from_(ChatUser::CreateChatUser(data.From, factory), boost::none),
      message_(data.Message, boost::none),
      mimeType_(data.MimeType, boost::none) {}

ChatMessage::ChatMessage(api::protocol::ChatMessageData&& data,
                         const std::shared_ptr<const api::common::ObservablePropertyFactory>& factory)
    : observablePropertyFactory_(factory),
      messageId_(std::move(data.MessageId)),
      timeStamp_(data.Timestamp, boost::none),
      deletedTimeStamp_(data.DeletedTimestamp, boost::none),
      from_(ChatUser::CreateChatUser(std::move(data.From), factory), boost::none),
      message_(std::move(data.Message), boost::none),
      mimeType_(std::move(data.MimeType), boost::none) {}

void ChatMessage::Update(const api::protocol::ChatMessageData& data) {
    timeStamp_.SetValue(data.Timestamp);
    deletedTimeStamp_.SetValue(data.DeletedTimestamp);
    message_.SetValue(data.Message);
    mimeType_.SetValue(data.MimeType);

    const Sender current = from_.GetValue();
    if (data.From.SessionId && *data.From.SessionId == current->GetSessionId()) {
        const auto sender = std::dynamic_pointer_cast<ChatUser>(current);
        TAVRIN_CHECK(sender != nullptr, "The sender of a chat message is not of expected type ChatUser");
        sender->Update(data.From);
        return;
    }
    // The property keeps an equal sender (same session id), so an empty id replacing an empty id changes nothing.
    from_.SetValue(ChatUser::CreateChatUser(data.From, observablePropertyFactory_));
}

}  // namespace chat
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
