#include "Api/Room/RoomConversationOption.h"

namespace tavrin {
namespace sdk {
namespace api {
namespace room {

std::ostream& operator<<(std::ostream& stream, const RoomConversationOption& value) {
    switch (value) {
        case RoomConversationOption::Subscribe:
            return stream << "Subscribe";
    }
    return stream << "[Unknown tavrin::sdk::api::room::RoomConversationOption=" << static_cast<int32_t>(value) << "]";
}

}  // namespace room
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
