/*
 * Fetches AES-128-CTR, AES-128-ECB and SHA-1 from OpenSSL's default library context on first use
 * and keeps them in function-local statics, whose initialization is thread-safe. The callers
 * borrow the pointers and must not free them.
 */
#include "Crypto/OpenSslAlgorithms.h"

#include "Common/System/Checks.h"

#include <openssl/evp.h>

#include <memory>

namespace tavrin {
namespace crypto {
namespace {

constexpr const char* kAes128CtrName = "AES-128-CTR";
constexpr const char* kAes128EcbName = "AES-128-ECB";
constexpr const char* kSha1Name = "SHA1";

}  // namespace

const EVP_CIPHER* OpenSslAlgorithms::Aes128Ctr() {
    // Released at exit, before the library's own clean-up, which was registered earlier.
    static const std::unique_ptr<EVP_CIPHER, decltype(&EVP_CIPHER_free)> cipher(
        EVP_CIPHER_fetch(nullptr, kAes128CtrName, nullptr), &EVP_CIPHER_free);
    // The static is set just once, so a failed fetch is not retried: later calls find the same
    // null and fail here too.
    TAVRIN_CHECK(cipher != nullptr, "EVP_CIPHER_fetch failed [" << kAes128CtrName << "]");
    return cipher.get();
}

const EVP_CIPHER* OpenSslAlgorithms::Aes128Ecb() {
    static const std::unique_ptr<EVP_CIPHER, decltype(&EVP_CIPHER_free)> cipher(
        EVP_CIPHER_fetch(nullptr, kAes128EcbName, nullptr), &EVP_CIPHER_free);
    TAVRIN_CHECK(cipher != nullptr, "EVP_CIPHER_fetch failed [" << kAes128EcbName << "]");
    return cipher.get();
}

// Unlike the result of EVP_sha1(), a fetched digest needs no implicit fetch when a context is
// initialized with it.
const EVP_MD* OpenSslAlgorithms::Sha1() {
    static const std::unique_ptr<EVP_MD, decltype(&EVP_MD_free)> digest(EVP_MD_fetch(nullptr, kSha1Name, nullptr),
                                                                        &EVP_MD_free);
    TAVRIN_CHECK(digest != nullptr, "EVP_MD_fetch failed [" << kSha1Name << "]");
    return digest.get();
}

}  // namespace crypto
}  // namespace tavrin
