/*
 * Adapts the core's channel express options builder to the public builder interface. A setting is
 * unwrapped to its core object and stored in the core's builder, and the setter returns this same
 * wrapper so calls can be chained. Building wraps the core's result in a new
 * TavrinChannelExpressOptionsWrapper, so no settings are kept on this side.
 */
#include "Facade/TavrinChannelExpressOptionsBuilderWrapper.h"

#include "Facade/TavrinArgumentCheck.h"
#include "Facade/TavrinChannelExpressOptionsWrapper.h"
#include "Facade/TavrinRoomExpressOptionsWrapper.h"

namespace tavrin {
namespace facade {

namespace {

constexpr const char* kChannelExpressOptionsBuilderClassName = "TavrinChannelExpressOptionsBuilderWrapper";

}  // namespace

TavrinChannelExpressOptionsBuilderWrapper::TavrinChannelExpressOptionsBuilderWrapper(
    const std::shared_ptr<express::ChannelExpressOptionsBuilder>& channelExpressOptionsBuilder)
    : wrappedChannelExpressOptionsBuilder_(channelExpressOptionsBuilder) {
    TAVRIN_FACADE_CHECK_NOT_NULL(wrappedChannelExpressOptionsBuilder_, "channelExpressOptionsBuilder", Error);
}

std::shared_ptr<TavrinChannelExpressOptionsBuilder> TavrinChannelExpressOptionsBuilderWrapper::withRoomExpressOptions(
    const std::shared_ptr<TavrinRoomExpressOptions>& options) {
    // The core's builder can't take the public type, so the argument must be a
    // TavrinRoomExpressOptionsWrapper, from which the core object is read.
    const auto& wrapper = TavrinArgumentCheck::RequireWrapper<TavrinRoomExpressOptionsWrapper>(
        options, kChannelExpressOptionsBuilderClassName, "withRoomExpressOptions", "options", logging::LogLevel::Warn);
    wrappedChannelExpressOptionsBuilder_->WithRoomExpressOptions(wrapper.roomExpressOptions());
    // Needs a shared_ptr that already owns this object; on a stack instance the call would fail.
    return shared_from_this();
}

std::shared_ptr<TavrinChannelExpressOptions> TavrinChannelExpressOptionsBuilderWrapper::buildChannelExpressOptions() {
    return std::make_shared<TavrinChannelExpressOptionsWrapper>(
        wrappedChannelExpressOptionsBuilder_->BuildChannelExpressOptions());
}

}  // namespace facade
}  // namespace tavrin
