/*
 * Gathers where, as whom and what to publish into a channel, and moves the result into a shared
 * const record at build time. The nested options are kept as shared pointers and are not examined
 * here. Wildcard tokens are tracked in a separate flag that reaches the record only in the build
 * call.
 */
#include "Api/Express/PublishToChannelOptionsBuilder.h"

#include <boost/algorithm/string/trim.hpp>

#include <utility>

namespace tavrin {
namespace sdk {
namespace api {
namespace express {

// Sets the defaults in the record itself, so WithMemberRole and WithStreamType simply replace
// them.
PublishToChannelOptionsBuilder::PublishToChannelOptionsBuilder() {
    values_.MemberRole = tavrin::room::MemberRole::Presenter;
    values_.StreamType = tavrin::room::StreamType::Presentation;
}

PublishToChannelOptionsBuilder& PublishToChannelOptionsBuilder::WithChannelOptions(
    const std::shared_ptr<const tavrin::room::ChannelOptions>& options) {
    values_.ChannelOptions = options;
    return *this;
}

PublishToChannelOptionsBuilder& PublishToChannelOptionsBuilder::WithChannelId(const std::string& channelId) {
    // Outer whitespace is removed, so " room1 " becomes "room1"; the screen name, by contrast, is
    // stored exactly as given.
    values_.ChannelId = boost::algorithm::trim_copy(channelId);
    return *this;
}

PublishToChannelOptionsBuilder& PublishToChannelOptionsBuilder::WithMemberRole(const tavrin::room::MemberRole& role) {
    values_.MemberRole = role;
    return *this;
}

PublishToChannelOptionsBuilder& PublishToChannelOptionsBuilder::WithStreamType(const tavrin::room::StreamType& type) {
    values_.StreamType = type;
    return *this;
}

PublishToChannelOptionsBuilder& PublishToChannelOptionsBuilder::WithScreenName(const std::string& screenName) {
    values_.ScreenName = screenName;
    return *this;
}

PublishToChannelOptionsBuilder& PublishToChannelOptionsBuilder::WithViewerStreamSelectionStrategy(
    const tavrin::express::StreamSelectionStrategy& strategy) {
    values_.ViewerStreamSelectionStrategy = strategy;
    return *this;
}

PublishToChannelOptionsBuilder& PublishToChannelOptionsBuilder::WithPublishOptions(
    const std::shared_ptr<const tavrin::express::PublishOptions>& options) {
    values_.PublishOptions = options;
    return *this;
}

PublishToChannelOptionsBuilder& PublishToChannelOptionsBuilder::WithPublishRemoteOptions(
    const std::shared_ptr<const tavrin::express::PublishRemoteOptions>& options) {
    // Does not clear options set through WithPublishOptions; if both setters are called, the
    // record carries both.
    values_.PublishRemoteOptions = options;
    return *this;
}

PublishToChannelOptionsBuilder& PublishToChannelOptionsBuilder::WithMemberRoleUpdateDeferralUntilFirstDataPublished() {
    values_.MemberRoleUpdateDeferredUntilFirstDataPublished = true;
    return *this;
}

PublishToChannelOptionsBuilder& PublishToChannelOptionsBuilder::WithoutWildcardTokens() {
    wildcardTokens_ = false;
    return *this;
}

std::shared_ptr<const tavrin::express::PublishToChannelOptions>
PublishToChannelOptionsBuilder::BuildPublishToChannelOptions() {
    // Must come before the move below. It leaves the optional always set in a built record: true
    // by default, false after WithoutWildcardTokens.
    values_.EnableWildcardTokens = wildcardTokens_;
    return std::make_shared<const PublishToChannelOptions>(std::move(values_));
}

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
