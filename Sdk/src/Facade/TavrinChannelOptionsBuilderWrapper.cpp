/*
 * Adapts the core's channel options builder to the public one. Each setter converts its text to
 * UTF-8, stores it in the core's builder and returns this same wrapper, so chained and separate
 * calls have the same effect. Building asks the core for the options and wraps them.
 */
#include "Facade/TavrinChannelOptionsBuilderWrapper.h"

#include "Facade/TavrinArgumentCheck.h"
#include "Facade/TavrinChannelOptionsWrapper.h"
#include "Sdk/Facade/TavrinStringHelper.h"

namespace tavrin {
namespace facade {

TavrinChannelOptionsBuilderWrapper::TavrinChannelOptionsBuilderWrapper(
    const std::shared_ptr<room::ChannelOptionsBuilder>& channelOptionsBuilder)
    : wrappedChannelOptionsBuilder_(channelOptionsBuilder) {
    TAVRIN_FACADE_CHECK_NOT_NULL(wrappedChannelOptionsBuilder_, "channelOptionsBuilder", Error);
}

// No text is checked here; whatever toUtf8 yields goes to the core, which alone holds the value.
std::shared_ptr<TavrinChannelOptionsBuilder> TavrinChannelOptionsBuilderWrapper::withName(const TavrinString& name) {
    wrappedChannelOptionsBuilder_->WithName(TavrinStringHelper::toUtf8(name));
    return shared_from_this();
}

std::shared_ptr<TavrinChannelOptionsBuilder> TavrinChannelOptionsBuilderWrapper::withAlias(const TavrinString& alias) {
    wrappedChannelOptionsBuilder_->WithAlias(TavrinStringHelper::toUtf8(alias));
    return shared_from_this();
}

std::shared_ptr<TavrinChannelOptionsBuilder> TavrinChannelOptionsBuilderWrapper::withDescription(
    const TavrinString& description) {
    wrappedChannelOptionsBuilder_->WithDescription(TavrinStringHelper::toUtf8(description));
    return shared_from_this();
}

// The wrapper's constructor throws if the core hands back an empty pointer, so callers don't
// receive options with nothing inside.
std::shared_ptr<TavrinChannelOptions> TavrinChannelOptionsBuilderWrapper::buildChannelOptions() {
    return std::make_shared<TavrinChannelOptionsWrapper>(wrappedChannelOptionsBuilder_->BuildChannelOptions());
}

}  // namespace facade
}  // namespace tavrin
