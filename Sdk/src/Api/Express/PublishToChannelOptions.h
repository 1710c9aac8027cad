#pragma once

#include "Sdk/Express/PublishOptions.h"
#include "Sdk/Express/PublishRemoteOptions.h"
#include "Sdk/Express/PublishToChannelOptions.h"
#include "Sdk/Express/PublishToRoomOptions.h"
#include "Sdk/Express/StreamSelectionStrategy.h"
#include "Sdk/Room/ChannelOptions.h"
#include "Sdk/Room/MemberRole.h"
#include "Sdk/Room/StreamType.h"

#include "Common/System/IPrintable.h"

#include <boost/optional.hpp>

#include <memory>
#include <ostream>
#include <string>

namespace tavrin {
namespace sdk {
namespace api {
namespace express {

// Where, as whom and what to publish into a channel; immutable once built. The pointed-to options are shared,
// not copied, and are stored as given (a set pointer may be null or of a foreign type).
class PublishToChannelOptions final : public tavrin::express::PublishToChannelOptions, public system::IPrintable {
public:
    void Print(std::ostream* stream) const override;

    // The same publication into the channel's room. Channel options that are null or not the SDK's own
    // count as unset, with a warning: the room is then named by the channel id alone.
    std::shared_ptr<const tavrin::express::PublishToRoomOptions> ConvertToPublishToRoomOptions() const;

    boost::optional<std::shared_ptr<const tavrin::room::ChannelOptions>> ChannelOptions;
    boost::optional<std::string> ChannelId;
    boost::optional<tavrin::room::MemberRole> MemberRole;
    boost::optional<tavrin::room::StreamType> StreamType;
    boost::optional<std::string> ScreenName;
    boost::optional<tavrin::express::StreamSelectionStrategy> ViewerStreamSelectionStrategy;
    boost::optional<bool> EnableWildcardTokens;
    boost::optional<std::shared_ptr<const tavrin::express::PublishOptions>> PublishOptions;
    boost::optional<std::shared_ptr<const tavrin::express::PublishRemoteOptions>> PublishRemoteOptions;
    // The member's role is updated in the room only once the stream has published its first data.
    bool MemberRoleUpdateDeferredUntilFirstDataPublished = false;
};

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
