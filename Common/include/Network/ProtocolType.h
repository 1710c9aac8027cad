#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace network {

// Transport protocol of an endpoint or socket.
enum class ProtocolType : uint16_t {
    kTcp = 0,
    kUdp = 1,
};

inline std::ostream& operator<<(std::ostream& stream, ProtocolType protocol) {
    switch (protocol) {
        case ProtocolType::kTcp:
            return stream << "tcp";
        case ProtocolType::kUdp:
            return stream << "udp";
    }
    return stream << "[Unknown tavrin::network::ProtocolType=" << static_cast<unsigned>(protocol) << "]";
}

}  // namespace network
}  // namespace tavrin
