/*
 * Keeps a shared, read-only pointer to the core's channel options and rejects an empty one at
 * construction, before any reader can use it.
 */
#include "Facade/TavrinChannelOptionsWrapper.h"

#include "Facade/TavrinArgumentCheck.h"

namespace tavrin {
namespace facade {

TavrinChannelOptionsWrapper::TavrinChannelOptionsWrapper(
    const std::shared_ptr<const room::ChannelOptions>& channelOptions)
    : wrappedChannelOptions_(channelOptions) {
    TAVRIN_FACADE_CHECK_NOT_NULL(wrappedChannelOptions_, "channelOptions", Error);
}

}  // namespace facade
}  // namespace tavrin
