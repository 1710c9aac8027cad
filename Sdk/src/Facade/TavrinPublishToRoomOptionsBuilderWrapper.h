#pragma once

#include "Sdk/Facade/TavrinPublishToRoomOptionsBuilder.h"

#include "Sdk/Express/PublishToRoomOptionsBuilder.h"

#include <memory>

namespace tavrin {
namespace facade {

// Forwards each setting to the core's builder. Made through std::make_shared, as setters return it.
class TavrinPublishToRoomOptionsBuilderWrapper final
    : public TavrinPublishToRoomOptionsBuilder,
      public std::enable_shared_from_this<TavrinPublishToRoomOptionsBuilderWrapper> {
public:
    // Throws TavrinException "publishToRoomOptionsBuilder cannot be null" for an empty pointer.
    explicit TavrinPublishToRoomOptionsBuilderWrapper(
        const std::shared_ptr<express::PublishToRoomOptionsBuilder>& publishToRoomOptionsBuilder);

    std::shared_ptr<TavrinPublishToRoomOptionsBuilder> withRoomOptions(
        const std::shared_ptr<TavrinRoomOptions>& roomOptions) override;
    std::shared_ptr<TavrinPublishToRoomOptionsBuilder> withRoomId(const TavrinString& roomId) override;
    std::shared_ptr<TavrinPublishToRoomOptionsBuilder> withMemberRole(TavrinMemberRole memberRole) override;
    std::shared_ptr<TavrinPublishToRoomOptionsBuilder> withStreamType(TavrinStreamType streamType) override;
    std::shared_ptr<TavrinPublishToRoomOptionsBuilder> withScreenName(const TavrinString& screenName) override;
    std::shared_ptr<TavrinPublishToRoomOptionsBuilder> withViewerStreamSelectionStrategy(
        TavrinStreamSelectionStrategy strategy) override;
    std::shared_ptr<TavrinPublishToRoomOptionsBuilder> withWildcardTokens() override;
    std::shared_ptr<TavrinPublishToRoomOptionsBuilder> withPublishOptions(
        const std::shared_ptr<TavrinPublishOptions>& publishOptions) override;
    std::shared_ptr<TavrinPublishToRoomOptionsBuilder> withPublishRemoteOptions(
        const std::shared_ptr<TavrinPublishRemoteOptions>& publishRemoteOptions) override;
    std::shared_ptr<TavrinPublishToRoomOptionsBuilder> withMemberRoleUpdateDeferralUntilFirstDataPublished() override;
    std::shared_ptr<TavrinPublishToRoomOptions> buildPublishToRoomOptions() override;

    const std::shared_ptr<express::PublishToRoomOptionsBuilder>& publishToRoomOptionsBuilder() const {
        return wrappedPublishToRoomOptionsBuilder_;
    }

private:
    const std::shared_ptr<express::PublishToRoomOptionsBuilder> wrappedPublishToRoomOptionsBuilder_;
};

}  // namespace facade
}  // namespace tavrin
