#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace network {

// The TLS role of a TCP connection, as the TCP socket options carry it (absent means kNone).
enum class TlsHandshakeType : uint8_t {
    kNone = 0,
    kTlsAsClient = 1,
    kTlsAsServer = 2,
};

inline std::ostream& operator<<(std::ostream& stream, TlsHandshakeType type) {
    switch (type) {
        case TlsHandshakeType::kNone:
            return stream << "kNone";
        case TlsHandshakeType::kTlsAsClient:
            return stream << "kTlsAsClient";
        case TlsHandshakeType::kTlsAsServer:
            return stream << "kTlsAsServer";
    }
    return stream << "[Unknown tavrin::network::TlsHandshakeType=" << static_cast<unsigned>(type) << "]";
}

}  // namespace network
}  // namespace tavrin
