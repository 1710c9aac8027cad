#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace protocol {
namespace rtcp {

enum class HandshakeType : uint8_t {
    kStun = 1,
    kDtls = 2,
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
    return stream << "[Unknown HandshakeType=" << static_cast<uint32_t>(type) << "]";
}

// The handshakes a path waits for and which of them are done; a done handshake stays done.
class IHandshakeStatus {
public:
    virtual ~IHandshakeStatus() = default;

    // Expects the handshake (again not done when it was expected already).
    virtual void AddExpectedHandshake(HandshakeType type) = 0;
    // Marks it done; true when every expected handshake is done. False for one not expected.
    virtual bool SignalHandshakeAndCheckIfAllExpectedAreDone(HandshakeType type) = 0;
};

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
