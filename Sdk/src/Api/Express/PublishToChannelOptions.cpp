/*
 * Prints the options for publishing into a channel and translates them into the equivalent options
 * for a room. The translation builds a new room record, converts the channel options to room
 * options and carries the other fields over, filling in a role and stream type where none was
 * given.
 */
#include "Api/Express/PublishToChannelOptions.h"

#include "Api/Express/ExpressOptionsPrinting.h"
#include "Api/Express/PublishOptions.h"
#include "Api/Express/PublishRemoteOptions.h"
#include "Api/Express/PublishToRoomOptions.h"
#include "Api/Room/ChannelOptions.h"
#include "Api/Room/RoomOptions.h"

#include "Common/System/Checks.h"

namespace tavrin {
namespace sdk {
namespace api {
namespace express {

void PublishToChannelOptions::Print(std::ostream* stream) const {
    using P = ExpressOptionsPrinting;
    *stream << "PublishToChannelOptions[ChannelOptions=";
    // The type is written with its namespace because inside this class the bare name means the
    // field.
    P::OwnRecord<api::room::ChannelOptions>(stream, ChannelOptions);
    *stream << ", ChannelId=";
    P::Value(stream, ChannelId);
    *stream << ", MemberRole=";
    P::Value(stream, MemberRole);
    *stream << ", StreamType=";
    P::Value(stream, StreamType);
    *stream << ", ScreenName=";
    P::Value(stream, ScreenName);
    *stream << ", ViewerStreamSelectionStrategy=";
    P::Value(stream, ViewerStreamSelectionStrategy);
    *stream << ", EnableWildcardTokens=";
    P::Value(stream, EnableWildcardTokens);
    *stream << ", PublishOptions=";
    P::OwnRecord<api::express::PublishOptions>(stream, PublishOptions);
    *stream << ", PublishRemoteOptions=";
    P::OwnRecord<api::express::PublishRemoteOptions>(stream, PublishRemoteOptions);
    *stream << ", MemberRoleUpdateDeferredUntilFirstDataPublished=" << MemberRoleUpdateDeferredUntilFirstDataPublished
            << "]";
}

std::shared_ptr<const tavrin::express::PublishToRoomOptions> PublishToChannelOptions::ConvertToPublishToRoomOptions()
    const {
    auto room = std::make_shared<api::express::PublishToRoomOptions>();
    if (ChannelOptions) {
        // An optional can be set and still hold a null pointer; the cast gives null for that as
        // well as for a foreign class, so both take the else branch and RoomOptions stays unset.
        const auto* own = dynamic_cast<const api::room::ChannelOptions*>(ChannelOptions->get());
        if (own != nullptr) {
            room->RoomOptions = std::shared_ptr<const tavrin::room::RoomOptions>(own->ConvertToRoomOptions());
        } else {
            TAVRIN_DEBUG_ASSERT(false, "Channel options are of wrong type");
        }
    }
    // The channel id serves as the room id unchanged; an unset id stays unset.
    room->RoomId = ChannelId;
    // These fallbacks match the builder's starting values and matter for a record whose role or
    // type is unset.
    room->MemberRole = MemberRole.value_or(tavrin::room::MemberRole::Presenter);
    room->StreamType = StreamType.value_or(tavrin::room::StreamType::Presentation);
    room->ScreenName = ScreenName;
    room->ViewerStreamSelectionStrategy = ViewerStreamSelectionStrategy;
    room->EnableWildcardTokens = EnableWildcardTokens;
    // Copies the pointers only, so the channel and room records share the same publish options.
    room->PublishOptions = PublishOptions;
    room->PublishRemoteOptions = PublishRemoteOptions;
    room->MemberRoleUpdateDeferredUntilFirstDataPublished = MemberRoleUpdateDeferredUntilFirstDataPublished;
    return room;
}

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
