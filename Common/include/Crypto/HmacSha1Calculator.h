#pragma once

#include "Common/Crypto/IHmacCalculator.h"

#include <openssl/types.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tavrin {
namespace crypto {

// HMAC-SHA1 (RFC 2104). The SHA-1 states after the inner and the outer padded key are computed once
// per key; every computation starts from a copy of the inner one and finishes from a copy of the
// outer one, so a packet under the same key as the previous one costs no key schedule.
//
// The states are five words each, copied by value, run through the processor's SHA extensions where
// present and the library's block function elsewhere: the computation allocates nothing. The
// library's digest contexts, whose copies allocate, remain as a second implementation.
class HmacSha1Calculator final : public IHmacCalculator {
public:
    static constexpr size_t kOutputLength = 20;

    enum class Implementation {
        // Kept states through the processor's SHA extensions where present, the library's block
        // function otherwise.
        kFastest,
        // Kept states through the library's block function, on any processor.
        kLibraryBlockFunction,
        kLibraryContexts,
    };

    explicit HmacSha1Calculator(Implementation implementation = Implementation::kFastest);
    ~HmacSha1Calculator() override;
    HmacSha1Calculator(const HmacSha1Calculator&) = delete;
    HmacSha1Calculator& operator=(const HmacSha1Calculator&) = delete;

    void CalculateHmac(const char* key, size_t keyLength, const unsigned char* data, size_t dataLength,
                       unsigned char* out) override;
    void StartHmac(const char* key, size_t keyLength) override;
    void UpdateHmac(const unsigned char* data, size_t length) override;
    void FinishHmac(unsigned char* out) override;

private:
    static constexpr size_t kBlockLength = 64;
    using State = std::array<uint32_t, 5>;

    bool HoldsKey(const char* key, size_t keyLength) const;
    void SetKey(const char* key, size_t keyLength);
    void SetPads(const unsigned char* innerPad, const unsigned char* outerPad);
    void FinishWithBlockFunction(unsigned char* out);

    // The block function the kept states run through; null with the library's contexts.
    void (*const compress_)(uint32_t* state, const uint8_t* blocks, size_t blockCount);
    // Library contexts: states after the inner (key ^ 0x36...) and outer (key ^ 0x5c...) pad of the
    // current key, and the running computation. Null with a block function.
    EVP_MD_CTX* inner_ = nullptr;
    EVP_MD_CTX* outer_ = nullptr;
    EVP_MD_CTX* running_ = nullptr;
    // Block function: the same states as words, the running one with its unprocessed bytes and the
    // count of bytes fed since the inner pad. Wiped when replaced and on destruction.
    State innerState_{};
    State outerState_{};
    State runningState_{};
    std::array<unsigned char, kBlockLength> pending_{};
    size_t pendingLength_ = 0;
    uint64_t fedLength_ = 0;
    // The key the pads were made from; kept to recognise the next packet's key, wiped when replaced.
    std::vector<char> key_;
    bool keyed_ = false;
};

}  // namespace crypto
}  // namespace tavrin
