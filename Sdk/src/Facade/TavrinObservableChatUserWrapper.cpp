#include "Sdk/Facade/TavrinObservableChatUserWrapper.h"

#include "Sdk/Facade/TavrinChatUserWrapper.h"

namespace tavrin {
namespace facade {

std::shared_ptr<TavrinChatUserWrapper> TavrinObservableChatUserWrapper::convertToObjCType(
    const std::shared_ptr<chat::ChatUser>* value) {
    return *value ? std::make_shared<TavrinChatUserWrapper>(*value) : nullptr;
}

std::shared_ptr<chat::ChatUser> TavrinObservableChatUserWrapper::convertToCppType(
    const std::shared_ptr<TavrinChatUserWrapper>& value) {
    return value ? value->wrappedChatUser() : nullptr;
}

}  // namespace facade
}  // namespace tavrin
