#pragma once

#include "Sdk/Express/PublishOptions.h"
#include "Sdk/Express/PublishRemoteOptions.h"
#include "Sdk/Express/PublishToChannelOptions.h"
#include "Sdk/Express/StreamSelectionStrategy.h"
#include "Sdk/Room/ChannelOptions.h"
#include "Sdk/Room/MemberRole.h"
#include "Sdk/Room/StreamType.h"

#include <memory>
#include <string>

namespace tavrin {
namespace express {

// Describes where, as whom and what to publish into a channel; serves one build. Starts as a presenter of a
// presentation stream with wildcard tokens. Every operation but the build returns the builder. Nothing is
// checked here: PublishToChannel refuses incomplete options.
class PublishToChannelOptionsBuilder {
public:
    virtual ~PublishToChannelOptionsBuilder() = default;

    virtual PublishToChannelOptionsBuilder& WithChannelOptions(
        const std::shared_ptr<const room::ChannelOptions>& options) = 0;
    // Trimmed of surrounding white space.
    virtual PublishToChannelOptionsBuilder& WithChannelId(const std::string& channelId) = 0;
    virtual PublishToChannelOptionsBuilder& WithMemberRole(const room::MemberRole& role) = 0;
    virtual PublishToChannelOptionsBuilder& WithStreamType(const room::StreamType& type) = 0;
    virtual PublishToChannelOptionsBuilder& WithScreenName(const std::string& screenName) = 0;
    virtual PublishToChannelOptionsBuilder& WithViewerStreamSelectionStrategy(
        const StreamSelectionStrategy& strategy) = 0;
    virtual PublishToChannelOptionsBuilder& WithPublishOptions(
        const std::shared_ptr<const PublishOptions>& options) = 0;
    virtual PublishToChannelOptionsBuilder& WithPublishRemoteOptions(
        const std::shared_ptr<const PublishRemoteOptions>& options) = 0;
    virtual PublishToChannelOptionsBuilder& WithMemberRoleUpdateDeferralUntilFirstDataPublished() = 0;
    virtual PublishToChannelOptionsBuilder& WithoutWildcardTokens() = 0;
    virtual std::shared_ptr<const PublishToChannelOptions> BuildPublishToChannelOptions() = 0;
};

}  // namespace express
}  // namespace tavrin
