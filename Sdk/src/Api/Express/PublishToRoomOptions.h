#pragma once

#include "Sdk/Express/PublishOptions.h"
#include "Sdk/Express/PublishRemoteOptions.h"
#include "Sdk/Express/PublishToRoomOptions.h"
#include "Sdk/Express/StreamSelectionStrategy.h"
#include "Sdk/Room/MemberRole.h"
#include "Sdk/Room/RoomOptions.h"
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

// Where, as whom and what to publish into a room; immutable once built. The pointed-to options are shared,
// not copied, and are stored as given (a set pointer may be null or of a foreign type).
class PublishToRoomOptions final : public tavrin::express::PublishToRoomOptions, public system::IPrintable {
public:
    void Print(std::ostream* stream) const override;

    boost::optional<std::shared_ptr<const tavrin::room::RoomOptions>> RoomOptions;
    boost::optional<std::string> RoomId;
    boost::optional<tavrin::room::MemberRole> MemberRole;
    boost::optional<tavrin::room::StreamType> StreamType;
    boost::optional<std::string> ScreenName;
    boost::optional<tavrin::express::StreamSelectionStrategy> ViewerStreamSelectionStrategy;
    // Unset counts as false.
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
