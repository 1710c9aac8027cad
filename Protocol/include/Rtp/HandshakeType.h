#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace protocol {
namespace rtp {

// The handshakes a component of a peer connection can wait for before media flows.
enum class HandshakeType : uint32_t {
    // A verified STUN (ICE) connection was added to the connection collection.
    kStun = 1,
    // The DTLS handshake on the listened ICE component completed.
    kDtls = 2,
    // Named only: no component waits for it.
    kFirstValidRtpPacket = 3,
};

inline std::ostream& operator<<(std::ostream& stream, HandshakeType type) {
    switch (type) {
        case HandshakeType::kStun:
            return stream << "Stun";
        case HandshakeType::kDtls:
            return stream << "Dtls";
        case HandshakeType::kFirstValidRtpPacket:
            return stream << "FirstValidRtpPacket";
    }
    return stream << "[Unknown tavrin::protocol::rtp::HandshakeType=" << static_cast<uint32_t>(type) << "]";
}

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
