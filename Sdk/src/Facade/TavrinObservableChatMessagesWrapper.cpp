#include "Sdk/Facade/TavrinObservableChatMessagesWrapper.h"

#include "Sdk/Facade/TavrinChatMessageWrapper.h"

namespace tavrin {
namespace facade {

std::vector<std::shared_ptr<TavrinChatMessageWrapper>> TavrinObservableChatMessagesWrapper::convertToObjCType(
    const std::list<std::shared_ptr<chat::ChatMessage>>* value) {
    std::vector<std::shared_ptr<TavrinChatMessageWrapper>> wrappers;
    wrappers.reserve(value->size());
    for (const auto& element : *value) {
        wrappers.push_back(std::make_shared<TavrinChatMessageWrapper>(element));
    }
    return wrappers;
}

std::list<std::shared_ptr<chat::ChatMessage>> TavrinObservableChatMessagesWrapper::convertToCppType(
    const std::vector<std::shared_ptr<TavrinChatMessageWrapper>>& value) {
    std::list<std::shared_ptr<chat::ChatMessage>> elements;
    for (const auto& wrapper : value) {
        elements.push_back(wrapper ? wrapper->wrappedChatMessage() : nullptr);
    }
    return elements;
}

}  // namespace facade
}  // namespace tavrin
