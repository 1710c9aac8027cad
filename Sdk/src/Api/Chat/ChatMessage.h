#pragma once

#include "Api/Chat/ChatUser.h"
#include "Api/Protocol/ChatMessageData.h"

#include "Sdk/Api/Common/HotObservableProperty.h"
#include "Sdk/Api/Common/ObservablePropertyFactory.h"
#include "Sdk/Chat/ChatMessage.h"

#include <memory>
#include <string>

namespace tavrin {
namespace sdk {
namespace api {
namespace chat {

// A chat message as an observable object. The id is fixed; the other properties have a value from
// creation on and change through Update. The sender is always a ChatUser of this class.
class ChatMessage : public tavrin::chat::ChatMessage, public std::enable_shared_from_this<ChatMessage> {
public:
    using Sender = std::shared_ptr<tavrin::chat::ChatUser>;

    static std::shared_ptr<ChatMessage> CreateChatMessage(
        const api::protocol::ChatMessageData& data,
        const std::shared_ptr<const api::common::ObservablePropertyFactory>& factory);
    // The same from a record nobody needs any more: its texts move into the message.
    static std::shared_ptr<ChatMessage> CreateChatMessage(
        api::protocol::ChatMessageData&& data,
        const std::shared_ptr<const api::common::ObservablePropertyFactory>& factory);
    // The message's current values; for an empty pointer an empty id, the earliest time stamp, a deleted
    // time stamp at the epoch and an empty sender's state.
    static api::protocol::ChatMessageData GetCurrentState(
        const std::shared_ptr<const tavrin::chat::ChatMessage>& message);

    ChatMessage(const api::protocol::ChatMessageData& data,
                const std::shared_ptr<const api::common::ObservablePropertyFactory>& factory);
    ChatMessage(api::protocol::ChatMessageData&& data,
                const std::shared_ptr<const api::common::ObservablePropertyFactory>& factory);
    ChatMessage(const ChatMessage&) = delete;
    ChatMessage& operator=(const ChatMessage&) = delete;

    const std::string& GetMessageId() const override { return messageId_; }
    std::shared_ptr<tavrin::common::Observable<TimePoint>> GetObservableTimeStamp() const override {
        return Share(&timeStamp_);
    }
    std::shared_ptr<tavrin::common::Observable<TimePoint>> GetObservableDeletedTimeStamp() const override {
        return Share(&deletedTimeStamp_);
    }
    std::shared_ptr<tavrin::common::Observable<Sender>> GetObservableFrom() const override { return Share(&from_); }
    std::shared_ptr<tavrin::common::Observable<std::string>> GetObservableMessage() const override {
        return Share(&message_);
    }
    std::shared_ptr<tavrin::common::Observable<std::string>> GetObservableMimeType() const override {
        return Share(&mimeType_);
    }

    // Takes over the values reported again for this message (the id is the caller's to match). A sender
    // with the same session id is updated in place; another one replaces it.
    void Update(const api::protocol::ChatMessageData& data);

private:
    template <typename T>
    using Property = api::common::HotObservableProperty<T>;

    // The properties live inside the message, so that a message is one allocation with its sender; a
    // handle to one of them shares the message's ownership.
    template <typename T>
    std::shared_ptr<Property<T>> Share(Property<T>* property) const {
        return property->ShareWith(shared_from_this());
    }

    const std::shared_ptr<const api::common::ObservablePropertyFactory> observablePropertyFactory_;
    const std::string messageId_;
    mutable Property<TimePoint> timeStamp_;
    mutable Property<TimePoint> deletedTimeStamp_;
    mutable Property<Sender> from_;
    mutable Property<std::string> message_;
    mutable Property<std::string> mimeType_;
};

}  // namespace chat
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
