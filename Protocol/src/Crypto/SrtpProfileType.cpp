/*
 * Prints a profile type under its DTLS library name. The spellings match the table that
 * SrtpKeyMaterialRetriever.cpp uses to look up a selected profile, so a printed name can be
 * compared directly with the one the handshake reports.
 */
#include "Protocol/Crypto/SrtpProfileType.h"

namespace tavrin {
namespace protocol {
namespace crypto {

std::ostream& operator<<(std::ostream& stream, SrtpProfileType type) {
    switch (type) {
        case SrtpProfileType::SrtpAes128CmSha1_80:
            return stream << "SRTP_AES128_CM_SHA1_80";
        case SrtpProfileType::SrtpAes128CmSha1_32:
            return stream << "SRTP_AES128_CM_SHA1_32";
        case SrtpProfileType::SrtpAes128F8Sha1_80:
            return stream << "SRTP_AES128_F8_SHA1_80";
        case SrtpProfileType::SrtpAes128F8Sha1_32:
            return stream << "SRTP_AES128_F8_SHA1_32";
        case SrtpProfileType::SrtpNullSha1_80:
            return stream << "SRTP_NULL_SHA1_80";
        case SrtpProfileType::SrtpNullSha1_32:
            return stream << "SRTP_NULL_SHA1_32";
    }
    // Reached only by a value outside the cases, which is then shown by number.
    return stream << "[Unknown tavrin::protocol::dtls::SrtpProfileType=" << static_cast<unsigned>(type) << "]";
}

}  // namespace crypto
}  // namespace protocol
}  // namespace tavrin
