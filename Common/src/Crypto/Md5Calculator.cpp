/*
 * Hashes a buffer with MD5 in one call and writes the digest to the caller's buffer, which must
 * have room for kOutputLength bytes; an OpenSSL error or another digest length fails the check.
 */
#include "Common/Crypto/Md5Calculator.h"

#include "Common/System/Checks.h"

#include <openssl/evp.h>

namespace tavrin {
namespace crypto {

void Md5Calculator::CalculateMd5(const void* data, size_t length, unsigned char* out) const {
    unsigned int written = 0;
    TAVRIN_CHECK(
        EVP_Digest(data, length, out, &written, digests_.CreateMessageDigest(MessageDigestType::md5), nullptr) == 1 &&
            written == kOutputLength,
        "EVP_Digest of MD5 failed [" << written << "]");
}

}  // namespace crypto
}  // namespace tavrin
