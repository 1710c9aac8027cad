/*
 * Collects the settings for viewing a channel in one options object held by value, then moves that
 * object into a shared const one. The setters return the builder so that calls chain, and a
 * repeated call replaces the earlier value. The renderer calls also raise DoRender, and no setter
 * lowers a flag or empties a field again.
 */
#include "Api/Express/JoinChannelOptionsBuilder.h"

#include "Common/System/Checks.h"
#include "Media/Video/NativeRenderLayerReferenceFactory.h"

#include <utility>

namespace tavrin {
namespace sdk {
namespace api {
namespace express {

JoinChannelOptionsBuilder::JoinChannelOptionsBuilder(
    std::shared_ptr<const media::video::NativeRenderLayerReferenceFactory> layerReferenceFactory)
    : layerReferenceFactory_(std::move(layerReferenceFactory)) {}

JoinChannelOptionsBuilder& JoinChannelOptionsBuilder::WithRendererOptions(
    const tavrin::kovra::RendererOptions& options) {
    values_.RendererOptions = options;
    values_.DoRender = true;
    return *this;
}

// The raw layer is turned into a reference object by the factory, so this overload needs a
// non-null factory; the other setters never touch it.
JoinChannelOptionsBuilder& JoinChannelOptionsBuilder::WithRenderer(const void* const& layer) {
    values_.RendererVideoElement = std::shared_ptr<const media::video::NativeRenderLayerReference>(
        layerReferenceFactory_->CreateNativeRenderLayerReference(layer));
    values_.DoRender = true;
    return *this;
}

JoinChannelOptionsBuilder& JoinChannelOptionsBuilder::WithAudioOnlyRenderer() {
    values_.DoRender = true;
    return *this;
}

JoinChannelOptionsBuilder& JoinChannelOptionsBuilder::WithRenderer() {
    values_.DoRender = true;
    return *this;
}

JoinChannelOptionsBuilder& JoinChannelOptionsBuilder::WithStreamSelectionStrategy(
    const tavrin::express::StreamSelectionStrategy& strategy) {
    values_.StreamSelectionStrategy = strategy;
    return *this;
}

JoinChannelOptionsBuilder& JoinChannelOptionsBuilder::WithJoinRoomOptions(
    const std::shared_ptr<const tavrin::express::JoinRoomOptions>& options) {
    // The cast yields null both for a null pointer and for another implementation of the
    // interface, so the one test below covers both cases.
    auto own = std::dynamic_pointer_cast<const JoinRoomOptions>(options);
    if (!own) {
        TAVRIN_DEBUG_ASSERT(false, "JoinRoomOptions are of wrong type");
        return *this;
    }
    values_.JoinRoomOptions = std::move(own);
    return *this;
}

JoinChannelOptionsBuilder& JoinChannelOptionsBuilder::WithStreamToken(const std::string& streamToken) {
    values_.StreamToken = streamToken;
    return *this;
}

JoinChannelOptionsBuilder& JoinChannelOptionsBuilder::WithSkipRetryOnUnauthorized() {
    values_.SkipRetryOnUnauthorized = true;
    return *this;
}

// Moves the collected strings and pointers out of the builder, which is why a second build cannot
// count on them.
std::shared_ptr<const tavrin::express::JoinChannelOptions> JoinChannelOptionsBuilder::BuildJoinChannelOptions() {
    return std::make_shared<const JoinChannelOptions>(std::move(values_));
}

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
