/*
 * Prints the fetch option by name, or by number when it has none.
 */
#include "Api/Protocol/RoomConversationOption.h"

namespace tavrin {
namespace sdk {
namespace api {
namespace protocol {

std::ostream& operator<<(std::ostream& stream, const RoomConversationOption& value) {
    switch (value) {
        case RoomConversationOption::Subscribe:
            return stream << "Subscribe";
    }
    // The cast selects the integer printer; streaming the value itself would call this operator
    // again without end.
    return stream << "[Unknown tavrin::sdk::api::protocol::RoomConversationOption=" << static_cast<int32_t>(value)
                  << "]";
}

}  // namespace protocol
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
