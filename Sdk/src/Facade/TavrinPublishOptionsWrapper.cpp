#include "Facade/TavrinPublishOptionsWrapper.h"

#include "Facade/TavrinArgumentCheck.h"

namespace tavrin {
namespace facade {

TavrinPublishOptionsWrapper::TavrinPublishOptionsWrapper(
    const std::shared_ptr<const express::PublishOptions>& publishOptions)
    : wrappedPublishOptions_(publishOptions) {
    TAVRIN_FACADE_CHECK_NOT_NULL(wrappedPublishOptions_, "publishOptions", Error);
}

}  // namespace facade
}  // namespace tavrin
