#include "Facade/TavrinSubscribeToMemberStreamOptionsWrapper.h"

#include "Facade/TavrinArgumentCheck.h"

namespace tavrin {
namespace facade {

TavrinSubscribeToMemberStreamOptionsWrapper::TavrinSubscribeToMemberStreamOptionsWrapper(
    const std::shared_ptr<const express::SubscribeToMemberStreamOptions>& subscribeToMemberStreamOptions)
    : wrappedSubscribeToMemberStreamOptions_(subscribeToMemberStreamOptions) {
    TAVRIN_FACADE_CHECK_NOT_NULL(wrappedSubscribeToMemberStreamOptions_, "subscribeToMemberStreamOptions", Error);
}

}  // namespace facade
}  // namespace tavrin
