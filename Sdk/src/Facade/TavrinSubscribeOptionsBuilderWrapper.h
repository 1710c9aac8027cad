#pragma once

#include "Sdk/Facade/TavrinSubscribeOptionsBuilder.h"

#include "Sdk/Express/SubscribeOptionsBuilder.h"

#include <memory>

namespace tavrin {
namespace facade {

// Forwards each setting to the core's builder. Made through std::make_shared, as setters return it.
class TavrinSubscribeOptionsBuilderWrapper final
    : public TavrinSubscribeOptionsBuilder,
      public std::enable_shared_from_this<TavrinSubscribeOptionsBuilderWrapper> {
public:
    // Throws TavrinException "subscribeOptionsBuilder cannot be null" for an empty pointer.
    explicit TavrinSubscribeOptionsBuilderWrapper(
        const std::shared_ptr<express::SubscribeOptionsBuilder>& subscribeOptionsBuilder);

    std::shared_ptr<TavrinSubscribeOptionsBuilder> withStreamId(const TavrinString& streamId) override;
    std::shared_ptr<TavrinSubscribeOptionsBuilder> withCapabilities(const TavrinStringArray& capabilities) override;
    std::shared_ptr<TavrinSubscribeOptionsBuilder> withRendererOptions(
        const std::shared_ptr<TavrinRendererOptions>& rendererOptions) override;
    std::shared_ptr<TavrinSubscribeOptionsBuilder> withRenderer(const void* layer) override;
    std::shared_ptr<TavrinSubscribeOptionsBuilder> withAudioOnlyRenderer() override;
    std::shared_ptr<TavrinSubscribeOptionsBuilder> withRenderer() override;
    std::shared_ptr<TavrinSubscribeOptionsBuilder> withMonitor(
        const TavrinMonitorSetupFailedCallback& setupFailedCallback,
        const TavrinMonitorStreamEndedCallback& streamEndedCallback,
        const std::shared_ptr<TavrinMonitorOptions>& monitorOptions) override;
    std::shared_ptr<TavrinSubscribeOptionsBuilder> withConnectOptions(const TavrinStringArray& connectOptions) override;
    std::shared_ptr<TavrinSubscribeOptionsBuilder> withTags(const TavrinStringArray& tags) override;
    std::shared_ptr<TavrinSubscribeOptionsBuilder> withStreamToken(const TavrinString& streamToken) override;
    std::shared_ptr<TavrinSubscribeOptionsBuilder> withSkipRetryOnUnauthorized() override;
    std::shared_ptr<TavrinSubscribeOptions> buildSubscribeOptions() override;

    const std::shared_ptr<express::SubscribeOptionsBuilder>& subscribeOptionsBuilder() const {
        return wrappedSubscribeOptionsBuilder_;
    }

private:
    const std::shared_ptr<express::SubscribeOptionsBuilder> wrappedSubscribeOptionsBuilder_;
};

}  // namespace facade
}  // namespace tavrin
