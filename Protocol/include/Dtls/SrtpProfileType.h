#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace protocol {
namespace dtls {

// The DTLS-SRTP protection profile an engine offers. Our own numbering, not the two-byte identifiers of
// RFC 5764; the printed texts are the TLS library's profile names.
enum class SrtpProfileType : uint8_t {
    kSrtpAes128CmSha1_80 = 0,
    kSrtpAes128CmSha1_32 = 1,
    kSrtpAes128F8Sha1_80 = 2,
    kSrtpAes128F8Sha1_32 = 3,
    kSrtpNullSha1_80 = 4,
    kSrtpNullSha1_32 = 5,
};

// "SRTP_AES128_CM_SHA1_80" and so on; "Unknown" for a value outside the enumeration.
const char* GetSrtpProfileName(SrtpProfileType profile);

std::ostream& operator<<(std::ostream& stream, const SrtpProfileType& profile);

}  // namespace dtls
}  // namespace protocol
}  // namespace tavrin
