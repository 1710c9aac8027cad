#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace crypto {

// Digest algorithms, as certificates carry them in their signature and as the SDP fingerprint names them.
enum class MessageDigestType : int32_t {
    unknown = -1,
    md5 = 1,
    sha1 = 2,
    sha224 = 3,
    sha256 = 4,
    sha384 = 5,
    sha512 = 6,
};

std::ostream& operator<<(std::ostream& stream, const MessageDigestType& type);

}  // namespace crypto
}  // namespace tavrin
