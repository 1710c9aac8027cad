#include "Sdk/Facade/TavrinMemberWrapper.h"

#include "Sdk/Facade/TavrinObservableStreamsWrapper.h"
#include "Sdk/Facade/TavrinObservableWrapper.h"
#include "Sdk/Facade/TavrinStringHelper.h"

#include "Facade/FacadeDelivery.h"
#include "Facade/TavrinArgumentCheck.h"

namespace tavrin {
namespace facade {

TavrinMemberWrapper::TavrinMemberWrapper(const std::shared_ptr<room::Member>& member) : wrappedMember_(member) {
    TAVRIN_FACADE_CHECK_NOT_NULL(wrappedMember_, "member", Warn);
}

TavrinString TavrinMemberWrapper::getSessionId() const {
    return FacadeDelivery::TakeUtf8([this] { return wrappedMember_->GetSessionId(); });
}

std::shared_ptr<TavrinObservableMemberStateWrapper> TavrinMemberWrapper::getObservableState() const {
    return std::make_shared<TavrinObservableMemberStateWrapper>(wrappedMember_->GetObservableState());
}

std::shared_ptr<TavrinObservableMemberRoleWrapper> TavrinMemberWrapper::getObservableRole() const {
    return std::make_shared<TavrinObservableMemberRoleWrapper>(wrappedMember_->GetObservableRole());
}

std::shared_ptr<TavrinObservableStreamsWrapper> TavrinMemberWrapper::getObservableStreams() const {
    return std::make_shared<TavrinObservableStreamsWrapper>(wrappedMember_->GetObservableStreams());
}

std::shared_ptr<TavrinObservableDateWrapper> TavrinMemberWrapper::getObservableLastUpdate() const {
    return std::make_shared<TavrinObservableDateWrapper>(wrappedMember_->GetObservableLastUpdate());
}

std::shared_ptr<TavrinObservableStringWrapper> TavrinMemberWrapper::getObservableScreenName() const {
    return std::make_shared<TavrinObservableStringWrapper>(wrappedMember_->GetObservableScreenName());
}

void TavrinMemberWrapper::commitChanges(const CommitCallback& callback) {
    if (!callback) {
        FacadeDelivery::RefuseNull("TavrinMemberWrapper::commitChanges:", "callback");
    }
    wrappedMember_->CommitChanges([callback](const common::RequestStatus& status, const std::string& message) {
        FacadeDelivery::Deliver("TavrinMemberWrapper::commitChanges", [&] {
            const auto publicStatus = FacadeDelivery::Status(status);
            auto text = TavrinStringHelper::fromUtf8(message);
            return [&callback, publicStatus, text] { callback(publicStatus, text); };
        });
    });
}

void TavrinMemberWrapper::reload() {
    wrappedMember_->Reload();
}

}  // namespace facade
}  // namespace tavrin
