/*
 * Prints an SRTP profile under its crypto-suite name, not under the enumerator's name.
 */
#include "Protocol/Sdp/SdpSrtpProfileType.h"

namespace tavrin {
namespace protocol {
namespace sdp {

std::ostream& operator<<(std::ostream& stream, SdpSrtpProfileType type) {
    switch (type) {
        case SdpSrtpProfileType::AesCm128HmacSha1_80:
            return stream << "AES_CM_128_HMAC_SHA1_80";
        case SdpSrtpProfileType::AesCm128HmacSha1_32:
            return stream << "AES_CM_128_HMAC_SHA1_32";
        case SdpSrtpProfileType::F8_128HmacSha1_80:
            return stream << "F8_128_HMAC_SHA1_80";
    }
    // The cast prints the bare number; streaming the type itself would call this operator again
    // without end.
    return stream << "[Unknown tavrin::protocol::sdp::SdpSrtpProfileType=" << static_cast<unsigned>(type) << "]";
}

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
