#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace sdk {
namespace api {
namespace protocol {

// Connected means the WebSocket is open, not that the session is authenticated.
enum class ConnectionStatus : uint8_t {
    Disconnecting = 0,
    Disconnected = 1,
    Connecting = 2,
    Connected = 3,
    Reconnecting = 4,
};

std::ostream& operator<<(std::ostream& stream, const ConnectionStatus& status);

}  // namespace protocol
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
