#pragma once

#include "Common/Crypto/IHmacCalculator.h"

#include <openssl/types.h>

#include <vector>

namespace tavrin {
namespace crypto {

// HMAC-SHA1 (RFC 2104) through one reusable MAC context. The context is keyed only when the key
// changes; a packet under the same key as the previous one only resets the running state, so
// SRTP and SRTCP tags cost no key schedule and no allocation of ours.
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

    EVP_MAC_CTX* context_;
    // The key the context was last keyed with; kept to recognise the next packet's key.
    std::vector<char> key_;
    bool keyed_ = false;
};

}  // namespace crypto
}  // namespace tavrin
