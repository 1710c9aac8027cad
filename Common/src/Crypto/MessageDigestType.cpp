/*
 * Writes a digest type to a stream as its lower-case name, for use in messages.
 */
#include "Common/Crypto/MessageDigestType.h"

namespace tavrin {
namespace crypto {

std::ostream& operator<<(std::ostream& stream, const MessageDigestType& type) {
    switch (type) {
        case MessageDigestType::unknown:
            return stream << "unknown";
        case MessageDigestType::md5:
            return stream << "md5";
        case MessageDigestType::sha1:
            return stream << "sha1";
        case MessageDigestType::sha224:
            return stream << "sha224";
        case MessageDigestType::sha256:
            return stream << "sha256";
        case MessageDigestType::sha384:
            return stream << "sha384";
        case MessageDigestType::sha512:
            return stream << "sha512";
    }
    // Reached for a value outside the enum, such as one made by a cast: 42 prints as [Unknown
    // tavrin::crypto::MessageDigestType=42].
    return stream << "[Unknown tavrin::crypto::MessageDigestType=" << static_cast<uint32_t>(type) << "]";
}

}  // namespace crypto
}  // namespace tavrin
