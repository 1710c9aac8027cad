#pragma once

#include "Common/Crypto/IHmacCalculator.h"

#include <openssl/types.h>

#include <vector>

namespace tavrin {
namespace crypto {

// HMAC-SHA1 (RFC 2104). The SHA-1 states after the inner and the outer padded key are computed once
// per key; every computation starts from a copy of the inner one and finishes from a copy of the
// outer one, so a packet under the same key as the previous one costs no key schedule.
class HmacSha1Calculator final : public IHmacCalculator {
public:
    static constexpr size_t kOutputLength = 20;

    HmacSha1Calculator();
    ~HmacSha1Calculator() override;
    HmacSha1Calculator(const HmacSha1Calculator&) = delete;
    HmacSha1Calculator& operator=(const HmacSha1Calculator&) = delete;

    void CalculateHmac(const char* key, size_t keyLength, const unsigned char* data, size_t dataLength,
                       unsigned char* out) override;
    void StartHmac(const char* key, size_t keyLength) override;
    void UpdateHmac(const unsigned char* data, size_t length) override;
    void FinishHmac(unsigned char* out) override;

private:
    bool HoldsKey(const char* key, size_t keyLength) const;
    void SetKey(const char* key, size_t keyLength);

    // States after the inner (key ^ 0x36...) and outer (key ^ 0x5c...) pad of the current key.
    EVP_MD_CTX* inner_;
    EVP_MD_CTX* outer_;
    // The running computation.
    EVP_MD_CTX* running_;
    // The key the pads were made from; kept to recognise the next packet's key, wiped when replaced.
    std::vector<char> key_;
    bool keyed_ = false;
};

}  // namespace crypto
}  // namespace tavrin
