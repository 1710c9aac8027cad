#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace protocol {
namespace crypto {

// The payload cipher of an SRTP protection profile (RFC 3711 section 4.1).
enum class CipherType : uint8_t {
    AesCounterMode = 0,
    AesF8Mode = 1,
    NullCipher = 2,
};

// "AES counter mode", "AES F8 Mode", "null cipher"; any other value as
// "[Unknown tavrin::crypto::CipherType=<n>]".
std::ostream& operator<<(std::ostream& stream, CipherType type);

}  // namespace crypto
}  // namespace protocol
}  // namespace tavrin
