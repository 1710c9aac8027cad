/*
 * Declares a builder that keeps all of its state in one options record, which the setters fill and
 * the build step empties. The setters return this concrete type, so a chain begun on it ends on it
 * too. There is no lock, so calls on one builder must not overlap between threads.
 */
#pragma once

#include "Api/Express/PublishToRoomOptions.h"
#include "Sdk/Express/PublishToRoomOptionsBuilder.h"

#include <memory>
#include <string>

namespace tavrin {
namespace sdk {
namespace api {
namespace express {

// Starts empty; serves one build (the values are handed over to the record).
class PublishToRoomOptionsBuilder final : public tavrin::express::PublishToRoomOptionsBuilder {
public:
    PublishToRoomOptionsBuilder& WithRoomOptions(
        const std::shared_ptr<const tavrin::room::RoomOptions>& options) override;
    PublishToRoomOptionsBuilder& WithRoomId(const std::string& roomId) override;
    PublishToRoomOptionsBuilder& WithMemberRole(const tavrin::room::MemberRole& role) override;
    PublishToRoomOptionsBuilder& WithStreamType(const tavrin::room::StreamType& type) override;
    PublishToRoomOptionsBuilder& WithScreenName(const std::string& screenName) override;
    PublishToRoomOptionsBuilder& WithViewerStreamSelectionStrategy(
        const tavrin::express::StreamSelectionStrategy& strategy) override;
    PublishToRoomOptionsBuilder& WithWildcardTokens() override;
    PublishToRoomOptionsBuilder& WithPublishOptions(
        const std::shared_ptr<const tavrin::express::PublishOptions>& options) override;
    PublishToRoomOptionsBuilder& WithPublishRemoteOptions(
        const std::shared_ptr<const tavrin::express::PublishRemoteOptions>& options) override;
    PublishToRoomOptionsBuilder& WithMemberRoleUpdateDeferralUntilFirstDataPublished() override;
    std::shared_ptr<const tavrin::express::PublishToRoomOptions> BuildPublishToRoomOptions() override;

private:
    // Held by value, so each builder has its own record. Options objects passed in as shared
    // pointers are stored as pointers, so they stay shared with the caller.
    PublishToRoomOptions values_;
};

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
