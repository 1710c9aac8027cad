/*
 * Presents a core chat user through public types: the session id as a converted string, the other
 * properties as wrapped core observables. The wrapper holds no copies, and every getter goes back
 * to the core.
 */
#include "Sdk/Facade/TavrinChatUserWrapper.h"

#include "Sdk/Facade/TavrinObservableWrapper.h"
#include "Sdk/Facade/TavrinStringHelper.h"

#include "Facade/TavrinArgumentCheck.h"

namespace tavrin {
namespace facade {

TavrinChatUserWrapper::TavrinChatUserWrapper(const std::shared_ptr<chat::ChatUser>& chatUser)
    : wrappedChatUser_(chatUser) {
    // Rejects an empty pointer here because no getter tests it again.
    TAVRIN_FACADE_CHECK_NOT_NULL(wrappedChatUser_, "chatUser", Error);
}

TavrinString TavrinChatUserWrapper::getSessionId() const {
    return TavrinStringHelper::fromUtf8(wrappedChatUser_->GetSessionId());
}

std::shared_ptr<TavrinObservableStringWrapper> TavrinChatUserWrapper::getObservableScreenName() const {
    return std::make_shared<TavrinObservableStringWrapper>(wrappedChatUser_->GetObservableScreenName());
}

// Returns a new wrapper per call, so pointer equality says nothing about whether two results share
// one core observable.
std::shared_ptr<TavrinObservableMemberRoleWrapper> TavrinChatUserWrapper::getObservableMemberRole() const {
    return std::make_shared<TavrinObservableMemberRoleWrapper>(wrappedChatUser_->GetObservableMemberRole());
}

std::shared_ptr<TavrinObservableDateWrapper> TavrinChatUserWrapper::getObservableLastUpdate() const {
    return std::make_shared<TavrinObservableDateWrapper>(wrappedChatUser_->GetObservableLastUpdate());
}

}  // namespace facade
}  // namespace tavrin
