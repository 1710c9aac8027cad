#pragma once

#include "Sdk/Chat/ChatMessage.h"
#include "Sdk/Facade/TavrinObservableWrapper.h"

#include <list>
#include <memory>
#include <vector>

namespace tavrin {
namespace facade {

class TavrinChatMessageWrapper;

// The chat messages, each in a new wrapper, in the list's order; a null element sets an empty message.
class TavrinObservableChatMessagesWrapper final
    : public TavrinObservableWrapper<std::list<std::shared_ptr<chat::ChatMessage>>,
                                     std::vector<std::shared_ptr<TavrinChatMessageWrapper>>,
                                     TavrinObservableChatMessagesWrapper> {
public:
    static constexpr const char* kClassName = "TavrinObservableChatMessagesWrapper";
    using TavrinObservableWrapper::TavrinObservableWrapper;
    static std::vector<std::shared_ptr<TavrinChatMessageWrapper>> convertToObjCType(
        const std::list<std::shared_ptr<chat::ChatMessage>>* value);
    static std::list<std::shared_ptr<chat::ChatMessage>> convertToCppType(
        const std::vector<std::shared_ptr<TavrinChatMessageWrapper>>& value);
};

}  // namespace facade
}  // namespace tavrin
