/*
 * Writes the options for publishing into a room to a stream as one bracketed run of name=value
 * pairs, with the nested room and publish options printed as records inside it.
 */
#include "Api/Express/PublishToRoomOptions.h"

#include "Api/Express/ExpressOptionsPrinting.h"
#include "Api/Express/PublishOptions.h"
#include "Api/Express/PublishRemoteOptions.h"
#include "Api/Room/RoomOptions.h"

namespace tavrin {
namespace sdk {
namespace api {
namespace express {

void PublishToRoomOptions::Print(std::ostream* stream) const {
    using P = ExpressOptionsPrinting;
    *stream << "PublishToRoomOptions[RoomOptions=";
    // The template argument names the SDK's own class, while the field holds a pointer to the
    // public interface.
    P::OwnRecord<api::room::RoomOptions>(stream, RoomOptions);
    *stream << ", RoomId=";
    P::Value(stream, RoomId);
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
    // Needs the qualified type name, as the bare one would find the field of this class. The same
    // holds for the remote options below.
    P::OwnRecord<api::express::PublishOptions>(stream, PublishOptions);
    *stream << ", PublishRemoteOptions=";
    P::OwnRecord<api::express::PublishRemoteOptions>(stream, PublishRemoteOptions);
    *stream << ", MemberRoleUpdateDeferredUntilFirstDataPublished=" << MemberRoleUpdateDeferredUntilFirstDataPublished
            << "]";
}

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
