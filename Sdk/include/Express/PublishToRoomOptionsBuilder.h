#pragma once

#include "Sdk/Express/PublishOptions.h"
#include "Sdk/Express/PublishRemoteOptions.h"
#include "Sdk/Express/PublishToRoomOptions.h"
#include "Sdk/Express/StreamSelectionStrategy.h"
#include "Sdk/Room/MemberRole.h"
#include "Sdk/Room/RoomOptions.h"
#include "Sdk/Room/StreamType.h"

#include <memory>
#include <string>

namespace tavrin {
namespace express {

// Describes where, as whom and what to publish into a room; serves one build. Every operation but the build
// returns the builder. Nothing is checked here: PublishToRoom refuses incomplete options.
class PublishToRoomOptionsBuilder {
public:
    virtual ~PublishToRoomOptionsBuilder() = default;

    virtual PublishToRoomOptionsBuilder& WithRoomOptions(const std::shared_ptr<const room::RoomOptions>& options) = 0;
    // Trimmed of surrounding white space.
    virtual PublishToRoomOptionsBuilder& WithRoomId(const std::string& roomId) = 0;
    virtual PublishToRoomOptionsBuilder& WithMemberRole(const room::MemberRole& role) = 0;
    virtual PublishToRoomOptionsBuilder& WithStreamType(const room::StreamType& type) = 0;
    virtual PublishToRoomOptionsBuilder& WithScreenName(const std::string& screenName) = 0;
    virtual PublishToRoomOptionsBuilder& WithViewerStreamSelectionStrategy(const StreamSelectionStrategy& strategy) = 0;
    virtual PublishToRoomOptionsBuilder& WithWildcardTokens() = 0;
    virtual PublishToRoomOptionsBuilder& WithPublishOptions(const std::shared_ptr<const PublishOptions>& options) = 0;
    virtual PublishToRoomOptionsBuilder& WithPublishRemoteOptions(
        const std::shared_ptr<const PublishRemoteOptions>& options) = 0;
    virtual PublishToRoomOptionsBuilder& WithMemberRoleUpdateDeferralUntilFirstDataPublished() = 0;
    virtual std::shared_ptr<const PublishToRoomOptions> BuildPublishToRoomOptions() = 0;
};

}  // namespace express
}  // namespace tavrin
