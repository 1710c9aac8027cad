/*
 * Presents a core chat message through public types. The id is converted to a public string at the
 * time of the call, while the other properties come back as observables wrapped around the core's
 * own. Nothing is cached, so each getter asks the core again and returns a new wrapper.
 */
#include "Sdk/Facade/TavrinChatMessageWrapper.h"

#include "Sdk/Facade/TavrinObservableChatUserWrapper.h"
#include "Sdk/Facade/TavrinObservableWrapper.h"
#include "Sdk/Facade/TavrinStringHelper.h"

#include "Facade/TavrinArgumentCheck.h"

namespace tavrin {
namespace facade {

TavrinChatMessageWrapper::TavrinChatMessageWrapper(const std::shared_ptr<chat::ChatMessage>& chatMessage)
    : wrappedChatMessage_(chatMessage) {
    // The getters use the pointer without testing it, so this check is what keeps them from
    // dereferencing null.
    TAVRIN_FACADE_CHECK_NOT_NULL(wrappedChatMessage_, "chatMessage", Error);
}

TavrinString TavrinChatMessageWrapper::getMessageId() const {
    return TavrinStringHelper::fromUtf8(wrappedChatMessage_->GetMessageId());
}

std::shared_ptr<TavrinObservableDateWrapper> TavrinChatMessageWrapper::getObservableTimeStamp() const {
    return std::make_shared<TavrinObservableDateWrapper>(wrappedChatMessage_->GetObservableTimeStamp());
}

// Shares its wrapper type with getObservableTimeStamp, so the compiler won't notice if the two are
// mixed up.
std::shared_ptr<TavrinObservableDateWrapper> TavrinChatMessageWrapper::getObservableDeletedTimeStamp() const {
    return std::make_shared<TavrinObservableDateWrapper>(wrappedChatMessage_->GetObservableDeletedTimeStamp());
}

std::shared_ptr<TavrinObservableChatUserWrapper> TavrinChatMessageWrapper::getObservableFrom() const {
    return std::make_shared<TavrinObservableChatUserWrapper>(wrappedChatMessage_->GetObservableFrom());
}

std::shared_ptr<TavrinObservableStringWrapper> TavrinChatMessageWrapper::getObservableMessage() const {
    return std::make_shared<TavrinObservableStringWrapper>(wrappedChatMessage_->GetObservableMessage());
}

std::shared_ptr<TavrinObservableStringWrapper> TavrinChatMessageWrapper::getObservableMimeType() const {
    return std::make_shared<TavrinObservableStringWrapper>(wrappedChatMessage_->GetObservableMimeType());
}

}  // namespace facade
}  // namespace tavrin
