#include "Facade/TavrinPublishToRoomOptionsWrapper.h"

#include "Facade/TavrinArgumentCheck.h"

namespace tavrin {
namespace facade {

TavrinPublishToRoomOptionsWrapper::TavrinPublishToRoomOptionsWrapper(
    const std::shared_ptr<const express::PublishToRoomOptions>& publishToRoomOptions)
    : wrappedPublishToRoomOptions_(publishToRoomOptions) {
    TAVRIN_FACADE_CHECK_NOT_NULL(wrappedPublishToRoomOptions_, "publishToRoomOptions", Error);
}

}  // namespace facade
}  // namespace tavrin
