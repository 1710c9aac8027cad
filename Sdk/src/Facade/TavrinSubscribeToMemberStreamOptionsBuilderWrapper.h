#pragma once

#include "Sdk/Facade/TavrinSubscribeToMemberStreamOptionsBuilder.h"

#include "Sdk/Express/SubscribeToMemberStreamOptionsBuilder.h"

#include <memory>

namespace tavrin {
namespace facade {

// Forwards each setting to the core's builder. Made through std::make_shared, as setters return it.
class TavrinSubscribeToMemberStreamOptionsBuilderWrapper final
    : public TavrinSubscribeToMemberStreamOptionsBuilder,
      public std::enable_shared_from_this<TavrinSubscribeToMemberStreamOptionsBuilderWrapper> {
public:
    // Throws TavrinException "subscribeToMemberStreamOptionsBuilder cannot be null" for an empty pointer.
    explicit TavrinSubscribeToMemberStreamOptionsBuilderWrapper(
        const std::shared_ptr<express::SubscribeToMemberStreamOptionsBuilder>& subscribeToMemberStreamOptionsBuilder);

    std::shared_ptr<TavrinSubscribeToMemberStreamOptionsBuilder> withCapabilities(
        const TavrinStringArray& capabilities) override;
    std::shared_ptr<TavrinSubscribeToMemberStreamOptionsBuilder> withRendererOptions(
        const std::shared_ptr<TavrinRendererOptions>& rendererOptions) override;
    std::shared_ptr<TavrinSubscribeToMemberStreamOptionsBuilder> withRenderer(const void* layer) override;
    std::shared_ptr<TavrinSubscribeToMemberStreamOptionsBuilder> withAudioOnlyRenderer() override;
    std::shared_ptr<TavrinSubscribeToMemberStreamOptionsBuilder> withRenderer() override;
    std::shared_ptr<TavrinSubscribeToMemberStreamOptionsBuilder> withMonitor(
        const TavrinMonitorSetupFailedCallback& setupFailedCallback,
        const TavrinMonitorStreamEndedCallback& streamEndedCallback,
        const std::shared_ptr<TavrinMonitorOptions>& monitorOptions) override;
    std::shared_ptr<TavrinSubscribeToMemberStreamOptionsBuilder> withConnectOptions(
        const TavrinStringArray& connectOptions) override;
    std::shared_ptr<TavrinSubscribeToMemberStreamOptionsBuilder> withTags(const TavrinStringArray& tags) override;
    std::shared_ptr<TavrinSubscribeToMemberStreamOptionsBuilder> withStreamToken(
        const TavrinString& streamToken) override;
    std::shared_ptr<TavrinSubscribeToMemberStreamOptionsBuilder> withSkipRetryOnUnauthorized() override;
    std::shared_ptr<TavrinSubscribeToMemberStreamOptions> buildSubscribeToMemberStreamOptions() override;

    const std::shared_ptr<express::SubscribeToMemberStreamOptionsBuilder>& subscribeToMemberStreamOptionsBuilder()
        const {
        return wrappedSubscribeToMemberStreamOptionsBuilder_;
    }

private:
    const std::shared_ptr<express::SubscribeToMemberStreamOptionsBuilder> wrappedSubscribeToMemberStreamOptionsBuilder_;
};

}  // namespace facade
}  // namespace tavrin
