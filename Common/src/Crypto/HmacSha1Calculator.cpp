#include "Common/Crypto/HmacSha1Calculator.h"

#include "Common/System/Checks.h"
#include "Crypto/OpenSslAlgorithms.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <cstring>

namespace tavrin {
namespace crypto {
namespace {

constexpr size_t kBlockLength = 64;
constexpr unsigned char kInnerPad = 0x36;
constexpr unsigned char kOuterPad = 0x5c;

// Wipes a block of key material when it goes out of scope.
struct ScopedCleanse {
    void* bytes;
    size_t length;
    ~ScopedCleanse() { OPENSSL_cleanse(bytes, length); }
};

}  // namespace

HmacSha1Calculator::HmacSha1Calculator()
    : inner_(EVP_MD_CTX_new()), outer_(EVP_MD_CTX_new()), running_(EVP_MD_CTX_new()) {
    if (inner_ == nullptr || outer_ == nullptr || running_ == nullptr) {
        EVP_MD_CTX_free(inner_);
        EVP_MD_CTX_free(outer_);
        EVP_MD_CTX_free(running_);
        TAVRIN_FAIL("HMAC context must not be null");
    }
}

HmacSha1Calculator::~HmacSha1Calculator() {
    OPENSSL_cleanse(key_.data(), key_.size());
    // Freeing a digest context wipes its state.
    EVP_MD_CTX_free(inner_);
    EVP_MD_CTX_free(outer_);
    EVP_MD_CTX_free(running_);
}

void HmacSha1Calculator::CalculateHmac(const char* key, size_t keyLength, const unsigned char* data, size_t dataLength,
                                       unsigned char* out) {
    StartHmac(key, keyLength);
    UpdateHmac(data, dataLength);
    FinishHmac(out);
}

void HmacSha1Calculator::StartHmac(const char* key, size_t keyLength) {
    if (!keyed_ || !HoldsKey(key, keyLength)) {
        SetKey(key, keyLength);
    }
    TAVRIN_CHECK(EVP_MD_CTX_copy_ex(running_, inner_) == 1, "EVP_MD_CTX_copy_ex failed");
}

void HmacSha1Calculator::UpdateHmac(const unsigned char* data, size_t length) {
    if (length == 0) {
        return;
    }
    TAVRIN_CHECK(EVP_DigestUpdate(running_, data, length) == 1, "EVP_DigestUpdate failed");
}

void HmacSha1Calculator::FinishHmac(unsigned char* out) {
    unsigned char innerDigest[kOutputLength];
    unsigned int written = 0;
    TAVRIN_CHECK(EVP_DigestFinal_ex(running_, innerDigest, &written) == 1 && written == kOutputLength,
                 "EVP_DigestFinal_ex failed [" << written << "]");
    TAVRIN_CHECK(EVP_MD_CTX_copy_ex(running_, outer_) == 1, "EVP_MD_CTX_copy_ex failed");
    TAVRIN_CHECK(EVP_DigestUpdate(running_, innerDigest, sizeof(innerDigest)) == 1, "EVP_DigestUpdate failed");
    TAVRIN_CHECK(EVP_DigestFinal_ex(running_, out, &written) == 1 && written == kOutputLength,
                 "EVP_DigestFinal_ex failed [" << written << "]");
}

bool HmacSha1Calculator::HoldsKey(const char* key, size_t keyLength) const {
    return keyLength == key_.size() && (keyLength == 0 || std::memcmp(key, key_.data(), keyLength) == 0);
}

void HmacSha1Calculator::SetKey(const char* key, size_t keyLength) {
    keyed_ = false;
    const EVP_MD* sha1 = OpenSslAlgorithms::Sha1();
    unsigned char block[kBlockLength] = {};
    const ScopedCleanse blockCleanse{block, sizeof(block)};
    if (keyLength > kBlockLength) {
        // RFC 2104: a key longer than the block is replaced by its hash.
        unsigned int written = 0;
        TAVRIN_CHECK(EVP_Digest(key, keyLength, block, &written, sha1, nullptr) == 1 && written == kOutputLength,
                     "EVP_Digest failed [" << written << "]");
    } else if (keyLength > 0) {
        std::memcpy(block, key, keyLength);
    }
    unsigned char pad[kBlockLength];
    const ScopedCleanse padCleanse{pad, sizeof(pad)};
    for (size_t index = 0; index < kBlockLength; ++index) {
        pad[index] = static_cast<unsigned char>(block[index] ^ kInnerPad);
    }
    TAVRIN_CHECK(EVP_DigestInit_ex(inner_, sha1, nullptr) == 1 && EVP_DigestUpdate(inner_, pad, sizeof(pad)) == 1,
                 "EVP_DigestInit_ex failed");
    for (size_t index = 0; index < kBlockLength; ++index) {
        pad[index] = static_cast<unsigned char>(block[index] ^ kOuterPad);
    }
    TAVRIN_CHECK(EVP_DigestInit_ex(outer_, sha1, nullptr) == 1 && EVP_DigestUpdate(outer_, pad, sizeof(pad)) == 1,
                 "EVP_DigestInit_ex failed");
    OPENSSL_cleanse(key_.data(), key_.size());
    key_.assign(key, key + keyLength);
    keyed_ = true;
}

}  // namespace crypto
}  // namespace tavrin
