#pragma once

#include "Sdk/Facade/TavrinPublishRemoteOptionsBuilder.h"

#include "Sdk/Express/PublishRemoteOptionsBuilder.h"

#include <memory>

namespace tavrin {
namespace facade {

// Forwards each setting to the core's builder. Made through std::make_shared, as setters return it.
class TavrinPublishRemoteOptionsBuilderWrapper final
    : public TavrinPublishRemoteOptionsBuilder,
      public std::enable_shared_from_this<TavrinPublishRemoteOptionsBuilderWrapper> {
public:
    // Throws TavrinException "publishRemoteOptionsBuilder cannot be null" for an empty pointer.
    explicit TavrinPublishRemoteOptionsBuilderWrapper(
        const std::shared_ptr<express::PublishRemoteOptionsBuilder>& publishRemoteOptionsBuilder);

    std::shared_ptr<TavrinPublishRemoteOptionsBuilder> withCapabilities(const TavrinStringArray& capabilities) override;
    std::shared_ptr<TavrinPublishRemoteOptionsBuilder> withStreamUri(const TavrinString& streamUri) override;
    std::shared_ptr<TavrinPublishRemoteOptionsBuilder> withConnectOptions(
        const TavrinStringArray& connectOptions) override;
    std::shared_ptr<TavrinPublishRemoteOptionsBuilder> withTags(const TavrinStringArray& tags) override;
    std::shared_ptr<TavrinPublishRemoteOptionsBuilder> withPrerollSkipDuration(
        TavrinTimeInterval prerollSkipDuration) override;
    std::shared_ptr<TavrinPublishRemoteOptionsBuilder> withMaximumFrameRateConstraint(double framesPerSecond) override;
    std::shared_ptr<TavrinPublishRemoteOptionsBuilder> withExactFrameRateConstraint(double framesPerSecond) override;
    std::shared_ptr<TavrinPublishRemoteOptionsBuilder> withStreamToken(const TavrinString& streamToken) override;
    std::shared_ptr<TavrinPublishRemoteOptionsBuilder> withDetachedPublisher() override;
    std::shared_ptr<TavrinPublishRemoteOptions> buildPublishRemoteOptions() override;

    const std::shared_ptr<express::PublishRemoteOptionsBuilder>& publishRemoteOptionsBuilder() const {
        return wrappedPublishRemoteOptionsBuilder_;
    }

private:
    const std::shared_ptr<express::PublishRemoteOptionsBuilder> wrappedPublishRemoteOptionsBuilder_;
};

}  // namespace facade
}  // namespace tavrin
