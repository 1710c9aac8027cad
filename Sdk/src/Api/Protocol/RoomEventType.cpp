/*
 * Gives each kind of room event a readable name for text output.
 */
#include "Api/Protocol/RoomEventType.h"

namespace tavrin {
namespace sdk {
namespace api {
namespace protocol {

std::ostream& operator<<(std::ostream& stream, const RoomEventType& value) {
    switch (value) {
        case RoomEventType::MemberJoined:
            return stream << "MemberJoined";
        case RoomEventType::MemberLeft:
            return stream << "MemberLeft";
        case RoomEventType::MemberUpdated:
            return stream << "MemberUpdated";
        case RoomEventType::Updated:
            return stream << "Updated";
        case RoomEventType::Ended:
            return stream << "Ended";
    }
    // With no default label above, a compiler that checks enum switches can report an enumerator
    // added without a case; at run time such a number, say 5, ends here.
    return stream << "[Unknown tavrin::sdk::api::protocol::RoomEventType=" << static_cast<int32_t>(value) << "]";
}

}  // namespace protocol
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
