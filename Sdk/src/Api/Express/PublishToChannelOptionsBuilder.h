/*
 * Declares the builder for channel publications, which fills a record through chained calls and
 * releases it as the public interface type. Defaults come from two places: the constructor sets
 * the role and stream type, while the wildcard flag has its own initialiser.
 */
#pragma once

#include "Api/Express/PublishToChannelOptions.h"
#include "Sdk/Express/PublishToChannelOptionsBuilder.h"

#include <memory>
#include <string>

namespace tavrin {
namespace sdk {
namespace api {
namespace express {

// Starts as a presenter of a presentation stream with wildcard tokens; serves one build (the values are handed
// over to the record).
class PublishToChannelOptionsBuilder final : public tavrin::express::PublishToChannelOptionsBuilder {
public:
    PublishToChannelOptionsBuilder();

    // Stored without a check; a null or foreign pointer comes to light only when the record is
    // converted for a room.
    PublishToChannelOptionsBuilder& WithChannelOptions(
        const std::shared_ptr<const tavrin::room::ChannelOptions>& options) override;
    PublishToChannelOptionsBuilder& WithChannelId(const std::string& channelId) override;
    PublishToChannelOptionsBuilder& WithMemberRole(const tavrin::room::MemberRole& role) override;
    PublishToChannelOptionsBuilder& WithStreamType(const tavrin::room::StreamType& type) override;
    PublishToChannelOptionsBuilder& WithScreenName(const std::string& screenName) override;
    PublishToChannelOptionsBuilder& WithViewerStreamSelectionStrategy(
        const tavrin::express::StreamSelectionStrategy& strategy) override;
    PublishToChannelOptionsBuilder& WithPublishOptions(
        const std::shared_ptr<const tavrin::express::PublishOptions>& options) override;
    PublishToChannelOptionsBuilder& WithPublishRemoteOptions(
        const std::shared_ptr<const tavrin::express::PublishRemoteOptions>& options) override;
    PublishToChannelOptionsBuilder& WithMemberRoleUpdateDeferralUntilFirstDataPublished() override;
    // There is no setter to turn the tokens back on.
    PublishToChannelOptionsBuilder& WithoutWildcardTokens() override;
    std::shared_ptr<const tavrin::express::PublishToChannelOptions> BuildPublishToChannelOptions() override;

private:
    // Its EnableWildcardTokens stays unset until the build call writes it.
    PublishToChannelOptions values_;
    // Kept outside the record as a plain bool, so it has a definite value even when no setter
    // touches it.
    bool wildcardTokens_ = true;
};

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
