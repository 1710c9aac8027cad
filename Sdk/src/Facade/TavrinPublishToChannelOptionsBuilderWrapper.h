#pragma once

#include "Sdk/Facade/TavrinPublishToChannelOptionsBuilder.h"

#include "Sdk/Express/PublishToChannelOptionsBuilder.h"

#include <memory>

namespace tavrin {
namespace facade {

// Forwards each setting to the core's builder. Made through std::make_shared, as setters return it.
class TavrinPublishToChannelOptionsBuilderWrapper final
    : public TavrinPublishToChannelOptionsBuilder,
      public std::enable_shared_from_this<TavrinPublishToChannelOptionsBuilderWrapper> {
public:
    // Throws TavrinException "publishToChannelOptionsBuilder cannot be null" for an empty pointer.
    explicit TavrinPublishToChannelOptionsBuilderWrapper(
        const std::shared_ptr<express::PublishToChannelOptionsBuilder>& publishToChannelOptionsBuilder);

    std::shared_ptr<TavrinPublishToChannelOptionsBuilder> withChannelOptions(
        const std::shared_ptr<TavrinChannelOptions>& channelOptions) override;
    std::shared_ptr<TavrinPublishToChannelOptionsBuilder> withChannelId(const TavrinString& channelId) override;
    std::shared_ptr<TavrinPublishToChannelOptionsBuilder> withMemberRole(TavrinMemberRole memberRole) override;
    std::shared_ptr<TavrinPublishToChannelOptionsBuilder> withStreamType(TavrinStreamType streamType) override;
    std::shared_ptr<TavrinPublishToChannelOptionsBuilder> withScreenName(const TavrinString& screenName) override;
    std::shared_ptr<TavrinPublishToChannelOptionsBuilder> withViewerStreamSelectionStrategy(
        TavrinStreamSelectionStrategy strategy) override;
    std::shared_ptr<TavrinPublishToChannelOptionsBuilder> withoutWildcardTokens() override;
    std::shared_ptr<TavrinPublishToChannelOptionsBuilder> withPublishOptions(
        const std::shared_ptr<TavrinPublishOptions>& publishOptions) override;
    std::shared_ptr<TavrinPublishToChannelOptionsBuilder> withPublishRemoteOptions(
        const std::shared_ptr<TavrinPublishRemoteOptions>& publishRemoteOptions) override;
    std::shared_ptr<TavrinPublishToChannelOptionsBuilder> withMemberRoleUpdateDeferralUntilFirstDataPublished()
        override;
    std::shared_ptr<TavrinPublishToChannelOptions> buildPublishToChannelOptions() override;

    const std::shared_ptr<express::PublishToChannelOptionsBuilder>& publishToChannelOptionsBuilder() const {
        return wrappedPublishToChannelOptionsBuilder_;
    }

private:
    const std::shared_ptr<express::PublishToChannelOptionsBuilder> wrappedPublishToChannelOptionsBuilder_;
};

}  // namespace facade
}  // namespace tavrin
