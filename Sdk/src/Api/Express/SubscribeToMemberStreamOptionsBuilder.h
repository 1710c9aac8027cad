#pragma once

#include "Api/Express/SubscribeToMemberStreamOptions.h"
#include "Sdk/Express/SubscribeToMemberStreamOptionsBuilder.h"

#include <boost/optional.hpp>

#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace media {
namespace video {
class NativeRenderLayerReferenceFactory;
}  // namespace video
}  // namespace media
namespace sdk {
namespace api {
namespace express {

// Serves one build.
class SubscribeToMemberStreamOptionsBuilder final : public tavrin::express::SubscribeToMemberStreamOptionsBuilder {
public:
    explicit SubscribeToMemberStreamOptionsBuilder(
        std::shared_ptr<const media::video::NativeRenderLayerReferenceFactory> layerReferenceFactory);

    SubscribeToMemberStreamOptionsBuilder& WithCapabilities(const std::vector<std::string>& capabilities) override;
    SubscribeToMemberStreamOptionsBuilder& WithRendererOptions(const tavrin::kovra::RendererOptions& options) override;
    SubscribeToMemberStreamOptionsBuilder& WithRenderer(const void* const& layer) override;
    SubscribeToMemberStreamOptionsBuilder& WithAudioOnlyRenderer() override;
    SubscribeToMemberStreamOptionsBuilder& WithRenderer() override;
    // Monitor options of a foreign class are left out with a warning; the callbacks apply all the same.
    SubscribeToMemberStreamOptionsBuilder& WithMonitor(
        const SetupFailedCallback& setupFailedCallback, const StreamEndedCallback& streamEndedCallback,
        const std::shared_ptr<const tavrin::express::MonitorOptions>& monitorOptions) override;
    SubscribeToMemberStreamOptionsBuilder& WithConnectOptions(const std::vector<std::string>& connectOptions) override;
    SubscribeToMemberStreamOptionsBuilder& WithTags(const std::vector<std::string>& tags) override;
    SubscribeToMemberStreamOptionsBuilder& WithStreamToken(const std::string& streamToken) override;
    SubscribeToMemberStreamOptionsBuilder& WithSkipRetryOnUnauthorized() override;
    std::shared_ptr<const tavrin::express::SubscribeToMemberStreamOptions> BuildSubscribeToMemberStreamOptions()
        override;

private:
    const std::shared_ptr<const media::video::NativeRenderLayerReferenceFactory> layerReferenceFactory_;
    SubscribeToMemberStreamOptions values_;
};

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
