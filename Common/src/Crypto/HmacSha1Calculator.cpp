#include "Common/Crypto/HmacSha1Calculator.h"

#include "Common/System/Checks.h"
#include "Crypto/OpenSslAlgorithms.h"

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <climits>
#include <cstring>

namespace tavrin {
namespace crypto {
namespace {

constexpr char kDigestName[] = "SHA1";
// The library reuses the previous key when given none, so an empty key must still be a pointer.
constexpr unsigned char kEmptyKey[1] = {0};

}  // namespace

HmacSha1Calculator::HmacSha1Calculator() : context_(EVP_MAC_CTX_new(OpenSslAlgorithms::Hmac())) {
    TAVRIN_CHECK(context_ != nullptr, "HMAC context must not be null");
    OSSL_PARAM parameters[] = {
        OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, const_cast<char*>(kDigestName), 0),
        OSSL_PARAM_construct_end(),
    };
    if (EVP_MAC_CTX_set_params(context_, parameters) != 1) {
        EVP_MAC_CTX_free(context_);
        TAVRIN_FAIL("EVP_MAC_CTX_set_params failed [" << kDigestName << "]");
    }
}

HmacSha1Calculator::~HmacSha1Calculator() {
    OPENSSL_cleanse(key_.data(), key_.size());
    EVP_MAC_CTX_free(context_);
}

void HmacSha1Calculator::CalculateHmac(const char* key, size_t keyLength, const unsigned char* data, size_t dataLength,
                                       unsigned char* out) {
    StartHmac(key, keyLength);
    UpdateHmac(data, dataLength);
    FinishHmac(out);
}

void HmacSha1Calculator::StartHmac(const char* key, size_t keyLength) {
    TAVRIN_CHECK(keyLength <= INT_MAX, "HMAC key length [" << keyLength << "] is too long");
    if (keyed_ && HoldsKey(key, keyLength)) {
        // Same key: restart from the kept inner and outer states.
        TAVRIN_CHECK(EVP_MAC_init(context_, nullptr, 0, nullptr) == 1, "EVP_MAC_init failed");
        return;
    }
    keyed_ = false;
    const unsigned char* keyBytes = keyLength == 0 ? kEmptyKey : reinterpret_cast<const unsigned char*>(key);
    TAVRIN_CHECK(EVP_MAC_init(context_, keyBytes, keyLength, nullptr) == 1, "EVP_MAC_init failed");
    OPENSSL_cleanse(key_.data(), key_.size());
    key_.assign(key, key + keyLength);
    keyed_ = true;
}

void HmacSha1Calculator::UpdateHmac(const unsigned char* data, size_t length) {
    if (length == 0) {
        return;
    }
    TAVRIN_CHECK(EVP_MAC_update(context_, data, length) == 1, "EVP_MAC_update failed");
}

void HmacSha1Calculator::FinishHmac(unsigned char* out) {
    size_t written = 0;
    TAVRIN_CHECK(EVP_MAC_final(context_, out, &written, kOutputLength) == 1 && written == kOutputLength,
                 "EVP_MAC_final failed [" << written << "]");
}

bool HmacSha1Calculator::HoldsKey(const char* key, size_t keyLength) const {
    return keyLength == key_.size() && (keyLength == 0 || std::memcmp(key, key_.data(), keyLength) == 0);
}

}  // namespace crypto
}  // namespace tavrin
