/*
 * Stores the core's join-channel options and refuses an empty pointer at construction, so code
 * reading them later gets a non-null pointer.
 */
#include "Facade/TavrinJoinChannelOptionsWrapper.h"

#include "Facade/TavrinArgumentCheck.h"

namespace tavrin {
namespace facade {

TavrinJoinChannelOptionsWrapper::TavrinJoinChannelOptionsWrapper(
    const std::shared_ptr<const express::JoinChannelOptions>& joinChannelOptions)
    : wrappedJoinChannelOptions_(joinChannelOptions) {
    TAVRIN_FACADE_CHECK_NOT_NULL(wrappedJoinChannelOptions_, "joinChannelOptions", Error);
}

}  // namespace facade
}  // namespace tavrin
