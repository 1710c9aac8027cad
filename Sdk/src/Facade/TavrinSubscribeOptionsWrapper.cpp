#include "Facade/TavrinSubscribeOptionsWrapper.h"

#include "Facade/TavrinArgumentCheck.h"

namespace tavrin {
namespace facade {

TavrinSubscribeOptionsWrapper::TavrinSubscribeOptionsWrapper(
    const std::shared_ptr<const express::SubscribeOptions>& subscribeOptions)
    : wrappedSubscribeOptions_(subscribeOptions) {
    TAVRIN_FACADE_CHECK_NOT_NULL(wrappedSubscribeOptions_, "subscribeOptions", Error);
}

}  // namespace facade
}  // namespace tavrin
