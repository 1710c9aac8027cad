#pragma once

#include "Sdk/Facade/TavrinPublishOptionsBuilder.h"

#include "Sdk/Express/PublishOptionsBuilder.h"

#include <memory>

namespace tavrin {
namespace facade {

// Forwards each setting to the core's builder. Made through std::make_shared, as setters return it.
class TavrinPublishOptionsBuilderWrapper final
    : public TavrinPublishOptionsBuilder,
      public std::enable_shared_from_this<TavrinPublishOptionsBuilderWrapper> {
public:
    // Throws TavrinException "publishOptionsBuilder cannot be null" for an empty pointer.
    explicit TavrinPublishOptionsBuilderWrapper(
        const std::shared_ptr<express::PublishOptionsBuilder>& publishOptionsBuilder);

    std::shared_ptr<TavrinPublishOptionsBuilder> withCapabilities(const TavrinStringArray& capabilities) override;
    std::shared_ptr<TavrinPublishOptionsBuilder> withMediaConstraints(
        const std::shared_ptr<TavrinUserMediaOptions>& mediaConstraints) override;
    std::shared_ptr<TavrinPublishOptionsBuilder> withUserMedia(
        const std::shared_ptr<TavrinUserMediaStreamWrapper>& userMediaStream) override;
    std::shared_ptr<TavrinPublishOptionsBuilder> withPreviewRendererOptions(
        const std::shared_ptr<TavrinRendererOptions>& rendererOptions) override;
    std::shared_ptr<TavrinPublishOptionsBuilder> withPreviewRenderer(const void* layer) override;
    std::shared_ptr<TavrinPublishOptionsBuilder> withPreviewRenderer() override;
    std::shared_ptr<TavrinPublishOptionsBuilder> withMonitor(
        const TavrinMonitorSetupFailedCallback& setupFailedCallback,
        const TavrinMonitorStreamEndedCallback& streamEndedCallback,
        const std::shared_ptr<TavrinMonitorOptions>& monitorOptions) override;
    std::shared_ptr<TavrinPublishOptionsBuilder> withConnectOptions(const TavrinStringArray& connectOptions) override;
    std::shared_ptr<TavrinPublishOptionsBuilder> withTags(const TavrinStringArray& tags) override;
    std::shared_ptr<TavrinPublishOptionsBuilder> withStreamToken(const TavrinString& streamToken) override;
    std::shared_ptr<TavrinPublishOptionsBuilder> withSkipRetryOnUnauthorized() override;
    std::shared_ptr<TavrinPublishOptions> buildPublishOptions() override;

    const std::shared_ptr<express::PublishOptionsBuilder>& publishOptionsBuilder() const {
        return wrappedPublishOptionsBuilder_;
    }

private:
    const std::shared_ptr<express::PublishOptionsBuilder> wrappedPublishOptionsBuilder_;
};

}  // namespace facade
}  // namespace tavrin
