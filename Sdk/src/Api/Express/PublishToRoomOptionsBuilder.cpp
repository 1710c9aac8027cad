/*
 * Gathers the options for publishing into a room in one record and hands that record over in the
 * final build step. A setter assigns its field and returns the builder, so calls can be chained in
 * any order and the last value given for an option wins. No combination of options is checked
 * here; the record is built as it stands.
 */
#include "Api/Express/PublishToRoomOptionsBuilder.h"

#include <boost/algorithm/string/trim.hpp>

#include <utility>

namespace tavrin {
namespace sdk {
namespace api {
namespace express {

PublishToRoomOptionsBuilder& PublishToRoomOptionsBuilder::WithRoomOptions(
    const std::shared_ptr<const tavrin::room::RoomOptions>& options) {
    values_.RoomOptions = options;
    return *this;
}

PublishToRoomOptionsBuilder& PublishToRoomOptionsBuilder::WithRoomId(const std::string& roomId) {
    // Whitespace is cut from both ends only: " room 1 " is stored as "room 1", and a string of
    // nothing but whitespace becomes an empty string. The screen name, by contrast, is stored
    // exactly as given.
    values_.RoomId = boost::algorithm::trim_copy(roomId);
    return *this;
}

PublishToRoomOptionsBuilder& PublishToRoomOptionsBuilder::WithMemberRole(const tavrin::room::MemberRole& role) {
    values_.MemberRole = role;
    return *this;
}

PublishToRoomOptionsBuilder& PublishToRoomOptionsBuilder::WithStreamType(const tavrin::room::StreamType& type) {
    values_.StreamType = type;
    return *this;
}

PublishToRoomOptionsBuilder& PublishToRoomOptionsBuilder::WithScreenName(const std::string& screenName) {
    values_.ScreenName = screenName;
    return *this;
}

PublishToRoomOptionsBuilder& PublishToRoomOptionsBuilder::WithViewerStreamSelectionStrategy(
    const tavrin::express::StreamSelectionStrategy& strategy) {
    values_.ViewerStreamSelectionStrategy = strategy;
    return *this;
}

PublishToRoomOptionsBuilder& PublishToRoomOptionsBuilder::WithWildcardTokens() {
    // Can only be switched on; a builder on which this was called has no way to clear the flag
    // again.
    values_.EnableWildcardTokens = true;
    return *this;
}

PublishToRoomOptionsBuilder& PublishToRoomOptionsBuilder::WithPublishOptions(
    const std::shared_ptr<const tavrin::express::PublishOptions>& options) {
    values_.PublishOptions = options;
    return *this;
}

PublishToRoomOptionsBuilder& PublishToRoomOptionsBuilder::WithPublishRemoteOptions(
    const std::shared_ptr<const tavrin::express::PublishRemoteOptions>& options) {
    values_.PublishRemoteOptions = options;
    return *this;
}

PublishToRoomOptionsBuilder& PublishToRoomOptionsBuilder::WithMemberRoleUpdateDeferralUntilFirstDataPublished() {
    values_.MemberRoleUpdateDeferredUntilFirstDataPublished = true;
    return *this;
}

std::shared_ptr<const tavrin::express::PublishToRoomOptions> PublishToRoomOptionsBuilder::BuildPublishToRoomOptions() {
    // The record is moved into a const object, so later setter calls on the builder cannot reach a
    // result that was already handed out.
    return std::make_shared<const PublishToRoomOptions>(std::move(values_));
}

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
