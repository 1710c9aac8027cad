#include "Crypto/OpenSslAlgorithms.h"

#include "Common/System/Checks.h"

#include <openssl/evp.h>

#include <memory>

namespace tavrin {
namespace crypto {
namespace {

constexpr const char* kAes128CtrName = "AES-128-CTR";
constexpr const char* kHmacName = "HMAC";

}  // namespace

const EVP_CIPHER* OpenSslAlgorithms::Aes128Ctr() {
    // Released at exit, before the library's own clean-up, which was registered earlier.
    static const std::unique_ptr<EVP_CIPHER, decltype(&EVP_CIPHER_free)> cipher(
        EVP_CIPHER_fetch(nullptr, kAes128CtrName, nullptr), &EVP_CIPHER_free);
    TAVRIN_CHECK(cipher != nullptr, "EVP_CIPHER_fetch failed [" << kAes128CtrName << "]");
    return cipher.get();
}

EVP_MAC* OpenSslAlgorithms::Hmac() {
    static const std::unique_ptr<EVP_MAC, decltype(&EVP_MAC_free)> mac(EVP_MAC_fetch(nullptr, kHmacName, nullptr),
                                                                       &EVP_MAC_free);
    TAVRIN_CHECK(mac != nullptr, "EVP_MAC_fetch failed [" << kHmacName << "]");
    return mac.get();
}

}  // namespace crypto
}  // namespace tavrin
