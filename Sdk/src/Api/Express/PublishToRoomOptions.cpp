#include "Api/Express/PublishToRoomOptions.h"

#include "Api/Express/ExpressOptionsPrinting.h"
#include "Api/Express/PublishOptions.h"
#include "Api/Express/PublishRemoteOptions.h"
#include "Api/Room/RoomOptions.h"

namespace tavrin {
namespace sdk {
namespace api {
namespace express {

namespace {

// "N/A" when unset, "NULL" when null or not the SDK's own type, else the record's own printed form.
template <typename Own, typename Public>
void PrintPublishToRoomOptionsRecord(std::ostream* stream,
                                     const boost::optional<std::shared_ptr<const Public>>& value) {
    if (!value) {
        *stream << "N/A";
        return;
    }
    const auto* own = dynamic_cast<const Own*>(value->get());
    if (own == nullptr) {
        *stream << "NULL";
        return;
    }
    *stream << *own;
}

}  // namespace

void PublishToRoomOptions::Print(std::ostream* stream) const {
    using P = ExpressOptionsPrinting;
    *stream << "PublishToRoomOptions[RoomOptions=";
    PrintPublishToRoomOptionsRecord<api::room::RoomOptions>(stream, RoomOptions);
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
    PrintPublishToRoomOptionsRecord<api::express::PublishOptions>(stream, PublishOptions);
    *stream << ", PublishRemoteOptions=";
    PrintPublishToRoomOptionsRecord<api::express::PublishRemoteOptions>(stream, PublishRemoteOptions);
    *stream << ", MemberRoleUpdateDeferredUntilFirstDataPublished=" << MemberRoleUpdateDeferredUntilFirstDataPublished
            << "]";
}

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
