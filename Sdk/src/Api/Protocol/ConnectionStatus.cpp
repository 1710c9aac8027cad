/*
 * Prints a connection status as a lower-case word.
 */
#include "Api/Protocol/ConnectionStatus.h"

namespace tavrin {
namespace sdk {
namespace api {
namespace protocol {

std::ostream& operator<<(std::ostream& stream, const ConnectionStatus& status) {
    switch (status) {
        case ConnectionStatus::Disconnecting:
            return stream << "disconnecting";
        case ConnectionStatus::Disconnected:
            return stream << "disconnected";
        case ConnectionStatus::Connecting:
            return stream << "connecting";
        case ConnectionStatus::Connected:
            return stream << "connected";
        case ConnectionStatus::Reconnecting:
            return stream << "reconnecting";
    }
    // Reached only by a value outside the enum, such as one made by a cast. The cast to unsigned
    // is needed because a uint8_t would print as a character: 7 gives "=7]".
    return stream << "[Unknown tavrin::sdk::api::protocol::ConnectionStatus=" << static_cast<unsigned>(status) << "]";
}

}  // namespace protocol
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
