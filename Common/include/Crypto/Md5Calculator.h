#pragma once

#include "Common/Crypto/MessageDigestCalculator.h"

#include <cstddef>

namespace tavrin {
namespace crypto {

// MD5 of a byte string in one call, on the TLS library's digest. Stateless: share it freely.
class Md5Calculator {
public:
    static constexpr size_t kOutputLength = 16;

    // Writes the 16-byte digest of the length bytes at data to out.
    void CalculateMd5(const void* data, size_t length, unsigned char* out) const;

private:
    MessageDigestCalculator digests_;
};

}  // namespace crypto
}  // namespace tavrin
