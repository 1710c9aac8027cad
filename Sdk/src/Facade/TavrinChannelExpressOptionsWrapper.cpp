/*
 * Keeps a shared, read-only pointer to the core's options and refuses an empty one, so code that
 * reads it later needs no null check.
 */
#include "Facade/TavrinChannelExpressOptionsWrapper.h"

#include "Facade/TavrinArgumentCheck.h"

namespace tavrin {
namespace facade {

TavrinChannelExpressOptionsWrapper::TavrinChannelExpressOptionsWrapper(
    const std::shared_ptr<const express::ChannelExpressOptions>& channelExpressOptions)
    : wrappedChannelExpressOptions_(channelExpressOptions) {
    TAVRIN_FACADE_CHECK_NOT_NULL(wrappedChannelExpressOptions_, "channelExpressOptions", Error);
}

}  // namespace facade
}  // namespace tavrin
