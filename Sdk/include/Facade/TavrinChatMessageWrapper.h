#pragma once

#include "Sdk/Chat/ChatMessage.h"
#include "Sdk/Facade/TavrinString.h"

#include <memory>
#include <string>

namespace tavrin {
namespace facade {

class TavrinObservableChatUserWrapper;
class TavrinObservableDateWrapper;
class TavrinObservableStringWrapper;

// One chat message of a room.
class TavrinChatMessageWrapper {
public:
    // Throws TavrinException for an empty pointer.
    explicit TavrinChatMessageWrapper(const std::shared_ptr<chat::ChatMessage>& chatMessage);

    // Absent for an id that is not UTF-8.
    TavrinString getMessageId() const;
    std::shared_ptr<TavrinObservableDateWrapper> getObservableTimeStamp() const;
    std::shared_ptr<TavrinObservableDateWrapper> getObservableDeletedTimeStamp() const;
    std::shared_ptr<TavrinObservableChatUserWrapper> getObservableFrom() const;
    std::shared_ptr<TavrinObservableStringWrapper> getObservableMessage() const;
    std::shared_ptr<TavrinObservableStringWrapper> getObservableMimeType() const;

    std::shared_ptr<chat::ChatMessage> wrappedChatMessage() const { return wrappedChatMessage_; }

private:
    const std::shared_ptr<chat::ChatMessage> wrappedChatMessage_;
};

}  // namespace facade
}  // namespace tavrin
