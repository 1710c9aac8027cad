#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace protocol {
namespace sdp {

// The SRTP crypto suite of a crypto line; names match exactly.
enum class SdpSrtpProfileType : uint8_t {
    kAesCm128HmacSha1_80 = 0,
    kAesCm128HmacSha1_32 = 1,
    kF8_128HmacSha1_80 = 2,
};

inline std::ostream& operator<<(std::ostream& stream, SdpSrtpProfileType value) {
    switch (value) {
        case SdpSrtpProfileType::kAesCm128HmacSha1_80:
            return stream << "AES_CM_128_HMAC_SHA1_80";
        case SdpSrtpProfileType::kAesCm128HmacSha1_32:
            return stream << "AES_CM_128_HMAC_SHA1_32";
        case SdpSrtpProfileType::kF8_128HmacSha1_80:
            return stream << "F8_128_HMAC_SHA1_80";
    }
    return stream << "[Unknown tavrin::protocol::sdp::SdpSrtpProfileType=" << static_cast<int64_t>(value) << "]";
}

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
