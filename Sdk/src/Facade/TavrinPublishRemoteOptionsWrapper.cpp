#include "Facade/TavrinPublishRemoteOptionsWrapper.h"

#include "Facade/TavrinArgumentCheck.h"

namespace tavrin {
namespace facade {

TavrinPublishRemoteOptionsWrapper::TavrinPublishRemoteOptionsWrapper(
    const std::shared_ptr<const express::PublishRemoteOptions>& publishRemoteOptions)
    : wrappedPublishRemoteOptions_(publishRemoteOptions) {
    TAVRIN_FACADE_CHECK_NOT_NULL(wrappedPublishRemoteOptions_, "publishRemoteOptions", Error);
}

}  // namespace facade
}  // namespace tavrin
