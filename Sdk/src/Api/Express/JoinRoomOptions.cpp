#include "Api/Express/JoinRoomOptions.h"

#include "Api/Express/ExpressOptionsPrinting.h"

namespace tavrin {
namespace sdk {
namespace api {
namespace express {

void JoinRoomOptions::Print(std::ostream* stream) const {
    using P = ExpressOptionsPrinting;
    *stream << "JoinRoomOptions[MemberRole=";
    P::Value(stream, MemberRole);
    *stream << ", ScreenName=";
    P::Value(stream, ScreenName);
    *stream << ", RoomId=";
    P::Value(stream, RoomId);
    *stream << ", RoomAlias=";
    P::Value(stream, RoomAlias);
    *stream << ", Capabilities=";
    P::List(stream, Capabilities);
    // The room's stream model prints itself once it exists; until then each stream is named by its address.
    *stream << ", Streams=";
    if (Streams) {
        for (size_t i = 0; i < Streams->size(); ++i) {
            *stream << (i == 0 ? "" : ", ") << static_cast<const void*>((*Streams)[i].get());
        }
    }
    *stream << "]";
}

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
