/*
 * Declares the fluent builder behind the public interface for channel viewing options. It keeps a
 * complete JoinChannelOptions as its working state instead of a copy of each field, so a new
 * option needs only a field there and a setter here. The setters return this derived type, so a
 * chain begun on it stays on it.
 */
#pragma once

#include "Api/Express/JoinChannelOptions.h"
#include "Sdk/Express/JoinChannelOptionsBuilder.h"

#include <memory>
#include <string>

namespace tavrin {
namespace media {
namespace video {
// A forward declaration is enough for the shared pointer below; the source file includes the full
// type because it calls the factory.
class NativeRenderLayerReferenceFactory;
}  // namespace video
}  // namespace media
namespace sdk {
namespace api {
namespace express {

// Starts empty; serves one build.
class JoinChannelOptionsBuilder final : public tavrin::express::JoinChannelOptionsBuilder {
public:
    explicit JoinChannelOptionsBuilder(
        std::shared_ptr<const media::video::NativeRenderLayerReferenceFactory> layerReferenceFactory);

    JoinChannelOptionsBuilder& WithRendererOptions(const tavrin::kovra::RendererOptions& options) override;
    JoinChannelOptionsBuilder& WithRenderer(const void* const& layer) override;
    JoinChannelOptionsBuilder& WithAudioOnlyRenderer() override;
    JoinChannelOptionsBuilder& WithRenderer() override;
    JoinChannelOptionsBuilder& WithStreamSelectionStrategy(
        const tavrin::express::StreamSelectionStrategy& strategy) override;
    // Null or foreign options are left out with a warning; the earlier ones stay.
    JoinChannelOptionsBuilder& WithJoinRoomOptions(
        const std::shared_ptr<const tavrin::express::JoinRoomOptions>& options) override;
    JoinChannelOptionsBuilder& WithStreamToken(const std::string& streamToken) override;
    JoinChannelOptionsBuilder& WithSkipRetryOnUnauthorized() override;
    std::shared_ptr<const tavrin::express::JoinChannelOptions> BuildJoinChannelOptions() override;

private:
    // Shared with whoever made the builder, and used only when a native layer is given.
    const std::shared_ptr<const media::video::NativeRenderLayerReferenceFactory> layerReferenceFactory_;
    JoinChannelOptions values_;
};

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
