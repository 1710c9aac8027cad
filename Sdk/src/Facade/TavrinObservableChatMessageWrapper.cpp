#include "Sdk/Facade/TavrinObservableChatMessageWrapper.h"

#include "Sdk/Facade/TavrinChatMessageWrapper.h"

namespace tavrin {
namespace facade {

std::shared_ptr<TavrinChatMessageWrapper> TavrinObservableChatMessageWrapper::convertToObjCType(
    const std::shared_ptr<chat::ChatMessage>* value) {
    return *value ? std::make_shared<TavrinChatMessageWrapper>(*value) : nullptr;
}

std::shared_ptr<chat::ChatMessage> TavrinObservableChatMessageWrapper::convertToCppType(
    const std::shared_ptr<TavrinChatMessageWrapper>& value) {
    return value ? value->wrappedChatMessage() : nullptr;
}

}  // namespace facade
}  // namespace tavrin
