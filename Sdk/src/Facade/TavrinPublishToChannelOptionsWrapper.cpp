#include "Facade/TavrinPublishToChannelOptionsWrapper.h"

#include "Facade/TavrinArgumentCheck.h"

namespace tavrin {
namespace facade {

TavrinPublishToChannelOptionsWrapper::TavrinPublishToChannelOptionsWrapper(
    const std::shared_ptr<const express::PublishToChannelOptions>& publishToChannelOptions)
    : wrappedPublishToChannelOptions_(publishToChannelOptions) {
    TAVRIN_FACADE_CHECK_NOT_NULL(wrappedPublishToChannelOptions_, "publishToChannelOptions", Error);
}

}  // namespace facade
}  // namespace tavrin
