#pragma once

#include "Api/Express/PublishOptions.h"
#include "Sdk/Express/PublishOptionsBuilder.h"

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

// Starts empty; serves one build.
class PublishOptionsBuilder final : public tavrin::express::PublishOptionsBuilder {
public:
    explicit PublishOptionsBuilder(
        std::shared_ptr<const media::video::NativeRenderLayerReferenceFactory> layerReferenceFactory);

    PublishOptionsBuilder& WithCapabilities(const std::vector<std::string>& capabilities) override;
    PublishOptionsBuilder& WithMediaConstraints(const tavrin::kovra::UserMediaOptions& constraints) override;
    // A null stream is refused with a warning; the one set before stays.
    PublishOptionsBuilder& WithUserMedia(const std::shared_ptr<tavrin::kovra::UserMediaStream>& userMedia) override;
    PublishOptionsBuilder& WithPreviewRendererOptions(const tavrin::kovra::RendererOptions& options) override;
    PublishOptionsBuilder& WithPreviewRenderer(const void* layer) override;
    PublishOptionsBuilder& WithPreviewRenderer() override;
    // Monitor options of a foreign class are left out with a warning; the callbacks apply all the same.
    PublishOptionsBuilder& WithMonitor(
        const SetupFailedCallback& setupFailedCallback, const StreamEndedCallback& streamEndedCallback,
        const std::shared_ptr<const tavrin::express::MonitorOptions>& monitorOptions) override;
    PublishOptionsBuilder& WithConnectOptions(const std::vector<std::string>& connectOptions) override;
    PublishOptionsBuilder& WithTags(const std::vector<std::string>& tags) override;
    PublishOptionsBuilder& WithStreamToken(const std::string& streamToken) override;
    // Takes every value of options of the SDK's own class; ignores others.
    PublishOptionsBuilder& WithPublishOptions(
        const std::shared_ptr<const tavrin::express::PublishOptions>& options) override;
    PublishOptionsBuilder& WithSkipRetryOnUnauthorized() override;
    std::shared_ptr<const tavrin::express::PublishOptions> BuildPublishOptions() override;

private:
    const std::shared_ptr<const media::video::NativeRenderLayerReferenceFactory> layerReferenceFactory_;
    PublishOptions values_;
};

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
