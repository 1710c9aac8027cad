/*
 * Turns a conversation event type into its name for text output.
 */
#include "Api/Protocol/RoomConversationEventType.h"

namespace tavrin {
namespace sdk {
namespace api {
namespace protocol {

std::ostream& operator<<(std::ostream& stream, const RoomConversationEventType& value) {
    switch (value) {
        case RoomConversationEventType::Message:
            return stream << "Message";
    }
    // Reached by a number outside the enumeration, such as 7; the cast prints that number and
    // keeps this operator from calling itself.
    return stream << "[Unknown tavrin::sdk::api::protocol::RoomConversationEventType=" << static_cast<int32_t>(value)
                  << "]";
}

}  // namespace protocol
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
