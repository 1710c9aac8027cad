#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace protocol {
namespace crypto {

// The SRTP protection profile that a DTLS handshake selected (use_srtp, RFC 5764). The numbering is
// the program's own, not the extension's two-byte identifiers; the printed names are those the DTLS
// library reports for the selected profile.
enum class SrtpProfileType : uint8_t {
    SrtpAes128CmSha1_80 = 0,
    SrtpAes128CmSha1_32 = 1,
    SrtpAes128F8Sha1_80 = 2,
    SrtpAes128F8Sha1_32 = 3,
    SrtpNullSha1_80 = 4,
    SrtpNullSha1_32 = 5,
};

// "SRTP_AES128_CM_SHA1_80" ... "SRTP_NULL_SHA1_32"; any other value as
// "[Unknown tavrin::protocol::dtls::SrtpProfileType=<n>]".
std::ostream& operator<<(std::ostream& stream, SrtpProfileType type);

}  // namespace crypto
}  // namespace protocol
}  // namespace tavrin
