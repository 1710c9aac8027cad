/*
 * Maps digest types to OpenSSL's digest descriptions and finishes a running digest context into a
 * byte vector.
 */
#include "Common/Crypto/MessageDigestCalculator.h"

#include "Common/System/Checks.h"

#include <openssl/evp.h>

#include <memory>

namespace tavrin {
namespace crypto {

// The returned pointer belongs to OpenSSL and must not be freed. The unknown type and values
// outside the enum both reach the failure below the switch.
const EVP_MD* MessageDigestCalculator::CreateMessageDigest(MessageDigestType type) const {
    switch (type) {
        case MessageDigestType::md5:
            return EVP_md5();
        case MessageDigestType::sha1:
            return EVP_sha1();
        case MessageDigestType::sha224:
            return EVP_sha224();
        case MessageDigestType::sha256:
            return EVP_sha256();
        case MessageDigestType::sha384:
            return EVP_sha384();
        case MessageDigestType::sha512:
            return EVP_sha512();
        case MessageDigestType::unknown:
            break;
    }
    TAVRIN_FAIL("Unknown digest type [" << type << "]");
}

// Takes ownership of the context and frees it on each return path, so the caller must not use it
// afterwards. An empty vector means failure.
std::vector<unsigned char> MessageDigestCalculator::FinishAsArray(EVP_MD_CTX* context) const {
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> owned(context, &EVP_MD_CTX_free);
    std::vector<unsigned char> result;
    if (context == nullptr) {
        TAVRIN_DEBUG_ASSERT(false, "Digest context must not be null");
        return result;
    }
    // Read before finishing, since the vector must have its full size when OpenSSL writes into it;
    // SHA-256, for example, gives 32.
    const int32_t expected = EVP_MD_CTX_get_size(context);
    if (expected < 0) {
        TAVRIN_DEBUG_ASSERT(false, "Expected length [" << expected << "] is less than 0");
        return result;
    }
    result.resize(static_cast<size_t>(expected));
    unsigned int returned = 0;
    if (EVP_DigestFinal_ex(context, result.data(), &returned) != 1) {
        // A digest of zeros would pass for a real one.
        TAVRIN_DEBUG_ASSERT(false, "EVP_DigestFinal_ex failed");
        result.clear();
        return result;
    }
    TAVRIN_DEBUG_ASSERT(
        returned == static_cast<uint32_t>(expected),
        "Return length [" << returned << "] doesn't match expected length [" << static_cast<uint32_t>(expected) << "]");
    return result;
}

}  // namespace crypto
}  // namespace tavrin
