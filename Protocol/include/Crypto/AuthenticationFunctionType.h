#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace protocol {
namespace crypto {

// The message authentication of an SRTP protection profile: HMAC-SHA1 (RFC 2104) only.
enum class AuthenticationFunctionType : uint8_t {
    HmacSha1 = 0,
};

// "HMAC SHA1"; any other value as "[Unknown tavrin::crypto::AuthenticationFunctionType=<n>]".
std::ostream& operator<<(std::ostream& stream, AuthenticationFunctionType type);

}  // namespace crypto
}  // namespace protocol
}  // namespace tavrin
