#include "Sdk/Facade/TavrinOptionalActionWrapper.h"

#include "Facade/TavrinArgumentCheck.h"

namespace tavrin {
namespace facade {

TavrinOptionalActionWrapper::TavrinOptionalActionWrapper(const std::shared_ptr<common::OptionalAction>& optionalAction)
    : wrappedOptionalAction_(optionalAction) {
    TAVRIN_FACADE_CHECK_NOT_NULL(wrappedOptionalAction_, "optional action", Error);
}

bool TavrinOptionalActionWrapper::isPresent() const {
    return wrappedOptionalAction_->IsPresent();
}

void TavrinOptionalActionWrapper::perform() {
    wrappedOptionalAction_->Perform();
}

void TavrinOptionalActionWrapper::dismiss() {
    wrappedOptionalAction_->Dismiss();
}

}  // namespace facade
}  // namespace tavrin
