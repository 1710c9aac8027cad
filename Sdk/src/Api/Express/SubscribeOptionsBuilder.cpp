/*
 * Collects subscription settings in one values object and hands it out as immutable options.
 * Values start from defaults or from a copy of earlier options; each With method overwrites its
 * own part and returns the builder for chaining. The final build moves the values out, so it has
 * to be the last call.
 */
#include "Api/Express/SubscribeOptionsBuilder.h"

#include "Api/Express/MonitorSettings.h"

#include "Common/System/Checks.h"
#include "Media/Video/NativeRenderLayerReferenceFactory.h"

#include <boost/algorithm/string/trim.hpp>

#include <utility>

namespace tavrin {
namespace sdk {
namespace api {
namespace express {

SubscribeOptionsBuilder::SubscribeOptionsBuilder(
    std::shared_ptr<const media::video::NativeRenderLayerReferenceFactory> layerReferenceFactory,
    const boost::optional<std::shared_ptr<const tavrin::express::SubscribeOptions>>& initialOptions)
    : layerReferenceFactory_(std::move(layerReferenceFactory)) {
    if (initialOptions) {
        // The public type doesn't reveal the fields, so the cast must succeed before anything can
        // be copied. A null pointer inside the optional also gives null here and is rejected by
        // the same check.
        const auto* own = dynamic_cast<const SubscribeOptions*>(initialOptions->get());
        TAVRIN_CHECK(own != nullptr, "Initial options passed in are of wrong type");
        // A copy, so the options passed in stay as they are while later calls change single
        // values.
        values_ = *own;
    }
}

SubscribeOptionsBuilder& SubscribeOptionsBuilder::WithStreamId(const std::string& streamId) {
    // Surrounding white space is removed: " abc " is stored as "abc". A string of white space
    // alone is stored as a set but empty id.
    values_.StreamId = boost::algorithm::trim_copy(streamId);
    return *this;
}

SubscribeOptionsBuilder& SubscribeOptionsBuilder::WithCapabilities(const std::vector<std::string>& capabilities) {
    // Replaces the list rather than adding to it, so entries taken from initial options are lost.
    // Connect options and tags work the same way.
    values_.Capabilities = capabilities;
    return *this;
}

SubscribeOptionsBuilder& SubscribeOptionsBuilder::WithRendererOptions(const tavrin::kovra::RendererOptions& options) {
    values_.RendererOptions = options;
    // Renderer options imply rendering; the caller needs no separate WithRenderer call.
    values_.DoRender = true;
    return *this;
}

SubscribeOptionsBuilder& SubscribeOptionsBuilder::WithRenderer(const void* const& layer) {
    // The raw layer pointer is wrapped by the factory, and the options then share ownership of the
    // wrapper.
    values_.RendererVideoElement = std::shared_ptr<const media::video::NativeRenderLayerReference>(
        layerReferenceFactory_->CreateNativeRenderLayerReference(layer));
    values_.DoRender = true;
    return *this;
}

// Sets just the flag, as WithRenderer without a layer does; the resulting options don't record
// which of the two was called.
SubscribeOptionsBuilder& SubscribeOptionsBuilder::WithAudioOnlyRenderer() {
    values_.DoRender = true;
    return *this;
}

SubscribeOptionsBuilder& SubscribeOptionsBuilder::WithRenderer() {
    values_.DoRender = true;
    return *this;
}

SubscribeOptionsBuilder& SubscribeOptionsBuilder::WithMonitor(
    const SetupFailedCallback& setupFailedCallback, const StreamEndedCallback& streamEndedCallback,
    const std::shared_ptr<const tavrin::express::MonitorOptions>& monitorOptions) {
    // Receives the address of the values, so the monitor settings are written straight into the
    // options under construction.
    MonitorSettings::Apply(&values_, setupFailedCallback, streamEndedCallback, monitorOptions);
    return *this;
}

SubscribeOptionsBuilder& SubscribeOptionsBuilder::WithConnectOptions(const std::vector<std::string>& connectOptions) {
    values_.ConnectOptions = connectOptions;
    return *this;
}

SubscribeOptionsBuilder& SubscribeOptionsBuilder::WithTags(const std::vector<std::string>& tags) {
    values_.Tags = tags;
    return *this;
}

SubscribeOptionsBuilder& SubscribeOptionsBuilder::WithStreamToken(const std::string& streamToken) {
    values_.StreamToken = boost::algorithm::trim_copy(streamToken);
    return *this;
}

SubscribeOptionsBuilder& SubscribeOptionsBuilder::WithSkipRetryOnUnauthorized() {
    // One-way: the builder has no method to clear it, so a true value copied from initial options
    // stays.
    values_.SkipRetryOnUnauthorized = true;
    return *this;
}

std::shared_ptr<const tavrin::express::SubscribeOptions> SubscribeOptionsBuilder::BuildSubscribeOptions() {
    // Moving avoids copying the strings, lists and callbacks, but leaves the builder's values
    // unspecified for further use.
    return std::make_shared<const SubscribeOptions>(std::move(values_));
}

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
