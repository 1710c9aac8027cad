#pragma once

#include "Api/Express/SubscribeOptions.h"
#include "Sdk/Express/SubscribeOptionsBuilder.h"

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
class SubscribeOptionsBuilder final : public tavrin::express::SubscribeOptionsBuilder {
public:
    // Initial options, when given, must be the SDK's own: anything else throws TavrinException.
    SubscribeOptionsBuilder(
        std::shared_ptr<const media::video::NativeRenderLayerReferenceFactory> layerReferenceFactory,
        const boost::optional<std::shared_ptr<const tavrin::express::SubscribeOptions>>& initialOptions);

    SubscribeOptionsBuilder& WithStreamId(const std::string& streamId) override;
    SubscribeOptionsBuilder& WithCapabilities(const std::vector<std::string>& capabilities) override;
    SubscribeOptionsBuilder& WithRendererOptions(const tavrin::kovra::RendererOptions& options) override;
    SubscribeOptionsBuilder& WithRenderer(const void* const& layer) override;
    SubscribeOptionsBuilder& WithAudioOnlyRenderer() override;
    SubscribeOptionsBuilder& WithRenderer() override;
    // Monitor options of a foreign class are left out with a warning; the callbacks apply all the same.
    SubscribeOptionsBuilder& WithMonitor(
        const SetupFailedCallback& setupFailedCallback, const StreamEndedCallback& streamEndedCallback,
        const std::shared_ptr<const tavrin::express::MonitorOptions>& monitorOptions) override;
    SubscribeOptionsBuilder& WithConnectOptions(const std::vector<std::string>& connectOptions) override;
    SubscribeOptionsBuilder& WithTags(const std::vector<std::string>& tags) override;
    SubscribeOptionsBuilder& WithStreamToken(const std::string& streamToken) override;
    SubscribeOptionsBuilder& WithSkipRetryOnUnauthorized() override;
    std::shared_ptr<const tavrin::express::SubscribeOptions> BuildSubscribeOptions() override;

private:
    const std::shared_ptr<const media::video::NativeRenderLayerReferenceFactory> layerReferenceFactory_;
    SubscribeOptions values_;
};

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
