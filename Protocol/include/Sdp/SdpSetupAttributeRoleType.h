/*
 * Numbers the four setup roles and streams each as its lower-case SDP word. No enumerator stands
 * for an unknown role, so an unrecognized word has no value here to map to.
 */
#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace protocol {
namespace sdp {

// The DTLS connection role of a setup line.
enum class SdpSetupAttributeRoleType : uint8_t {
    kActive = 0,
    kPassive = 1,
    kActpass = 2,
    kHoldconn = 3,
};

inline std::ostream& operator<<(std::ostream& stream, SdpSetupAttributeRoleType value) {
    switch (value) {
        case SdpSetupAttributeRoleType::kActive:
            return stream << "active";
        case SdpSetupAttributeRoleType::kPassive:
            return stream << "passive";
        case SdpSetupAttributeRoleType::kActpass:
            return stream << "actpass";
        case SdpSetupAttributeRoleType::kHoldconn:
            return stream << "holdconn";
    }
    // Widened because a uint8_t would be streamed as a character; the number 9 ends the text with
    // "=9]".
    return stream << "[Unknown tavrin::protocol::sdp::SdpSetupAttributeRoleType=" << static_cast<int64_t>(value) << "]";
}

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
