#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace protocol {
namespace sdp {

// The crypto suite of an SDP "crypto" attribute (RFC 4568).
enum class SdpSrtpProfileType : uint8_t {
    AesCm128HmacSha1_80 = 0,
    AesCm128HmacSha1_32 = 1,
    F8_128HmacSha1_80 = 2,
};

// "AES_CM_128_HMAC_SHA1_80", "AES_CM_128_HMAC_SHA1_32", "F8_128_HMAC_SHA1_80"; any other value as
// "[Unknown tavrin::protocol::sdp::SdpSrtpProfileType=<n>]".
std::ostream& operator<<(std::ostream& stream, SdpSrtpProfileType type);

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
