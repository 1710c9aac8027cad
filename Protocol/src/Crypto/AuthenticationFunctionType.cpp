/*
 * Prints the authentication function as text, and a value other than HmacSha1 as its number, so
 * that an unexpected value stays recognisable in the output.
 */
#include "Protocol/Crypto/AuthenticationFunctionType.h"

namespace tavrin {
namespace protocol {
namespace crypto {

std::ostream& operator<<(std::ostream& stream, AuthenticationFunctionType type) {
    if (type == AuthenticationFunctionType::HmacSha1) {
        return stream << "HMAC SHA1";
    }
    return stream << "[Unknown tavrin::crypto::AuthenticationFunctionType=" << static_cast<unsigned>(type) << "]";
}

}  // namespace crypto
}  // namespace protocol
}  // namespace tavrin
