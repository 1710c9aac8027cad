/*
 * Computes HMAC-SHA1 over data given whole or in pieces, and keeps the hash states that follow
 * from the key so that repeated use of one key skips the key setup. StartHmac sets the key if it
 * changed and copies the inner state into the running one, UpdateHmac feeds the message, and
 * FinishHmac closes the inner hash and runs the outer one over its digest. The calls must come in
 * that order, and a new StartHmac is needed after FinishHmac. A non-null compress_ selects bare
 * SHA-1 state arrays; null selects OpenSSL digest contexts.
 */
#include "Common/Crypto/HmacSha1Calculator.h"

#include "Common/System/Checks.h"
#include "Crypto/OpenSslAlgorithms.h"
#include "Crypto/Sha1BlockFunction.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <endian.h>

#include <algorithm>
#include <cstring>

namespace tavrin {
namespace crypto {
namespace {

// RFC 2104's ipad and opad bytes, which SetKey XORs into the zero-padded key block.
constexpr unsigned char kInnerPad = 0x36;
constexpr unsigned char kOuterPad = 0x5c;
// SHA-1's initial state (FIPS 180-4, section 5.3.1).
constexpr uint32_t kInitialState[5] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476, 0xc3d2e1f0};

// Wipes a block of key material when it goes out of scope.
struct ScopedCleanse {
    void* bytes;
    size_t length;
    ~ScopedCleanse() { OPENSSL_cleanse(bytes, length); }
};

void StoreBigEndian32(unsigned char* bytes, uint32_t value) {
    value = htobe32(value);
    std::memcpy(bytes, &value, sizeof(value));
}

void HmacSha1CalculatorStoreBigEndian64(unsigned char* bytes, uint64_t value) {
    value = htobe64(value);
    std::memcpy(bytes, &value, sizeof(value));
}

}  // namespace

namespace {

// A null result stands for the digest-context mode; the other methods test compress_ against null
// to choose their path.
Sha1BlockFunction::Compressor CompressorOf(HmacSha1Calculator::Implementation implementation) {
    switch (implementation) {
        case HmacSha1Calculator::Implementation::kFastest:
            return Sha1BlockFunction::Fastest();
        case HmacSha1Calculator::Implementation::kLibraryBlockFunction:
            return &Sha1BlockFunction::CompressWithLibrary;
        case HmacSha1Calculator::Implementation::kLibraryContexts:
            break;
    }
    return nullptr;
}

}  // namespace

HmacSha1Calculator::HmacSha1Calculator(Implementation implementation) : compress_(CompressorOf(implementation)) {
    if (compress_ != nullptr) {
        return;
    }
    inner_ = EVP_MD_CTX_new();
    outer_ = EVP_MD_CTX_new();
    running_ = EVP_MD_CTX_new();
    // The destructor does not run when a constructor fails, so the contexts that were made are
    // freed here; EVP_MD_CTX_free ignores null.
    if (inner_ == nullptr || outer_ == nullptr || running_ == nullptr) {
        EVP_MD_CTX_free(inner_);
        EVP_MD_CTX_free(outer_);
        EVP_MD_CTX_free(running_);
        TAVRIN_FAIL("HMAC context must not be null");
    }
}

HmacSha1Calculator::~HmacSha1Calculator() {
    OPENSSL_cleanse(key_.data(), key_.size());
    // The states are arrays of 32-bit words, so sizeof gives the byte count of 20, where size()
    // would give 5.
    OPENSSL_cleanse(innerState_.data(), sizeof(innerState_));
    OPENSSL_cleanse(outerState_.data(), sizeof(outerState_));
    OPENSSL_cleanse(runningState_.data(), sizeof(runningState_));
    OPENSSL_cleanse(pending_.data(), pending_.size());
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
    // keyed_ tells a calculator without a key from one holding an empty key, which HoldsKey alone
    // would match against an empty key_.
    if (!keyed_ || !HoldsKey(key, keyLength)) {
        SetKey(key, keyLength);
    }
    if (compress_ != nullptr) {
        runningState_ = innerState_;
        pendingLength_ = 0;
        // The inner pad block is already compressed into innerState_, so it counts towards the
        // length that the padding records.
        fedLength_ = kBlockLength;
        return;
    }
    // Copying leaves inner_ as it was, ready for the next message under the same key.
    TAVRIN_CHECK(EVP_MD_CTX_copy_ex(running_, inner_) == 1, "EVP_MD_CTX_copy_ex failed");
}

// Keeps pendingLength_ below kBlockLength between calls. With 10 bytes pending and 150 new ones,
// 54 fill up the pending block, one whole block is compressed from the caller's memory and 32
// bytes stay pending.
void HmacSha1Calculator::UpdateHmac(const unsigned char* data, size_t length) {
    if (length == 0) {
        return;
    }
    if (compress_ == nullptr) {
        TAVRIN_CHECK(EVP_DigestUpdate(running_, data, length) == 1, "EVP_DigestUpdate failed");
        return;
    }
    fedLength_ += length;
    if (pendingLength_ != 0) {
        const size_t taken = std::min(length, kBlockLength - pendingLength_);
        std::memcpy(pending_.data() + pendingLength_, data, taken);
        pendingLength_ += taken;
        data += taken;
        length -= taken;
        if (pendingLength_ < kBlockLength) {
            return;
        }
        compress_(runningState_.data(), pending_.data(), 1);
        pendingLength_ = 0;
    }
    // Whole blocks straight from the caller's bytes.
    const size_t blocks = length / kBlockLength;
    if (blocks != 0) {
        compress_(runningState_.data(), data, blocks);
    }
    pendingLength_ = length - blocks * kBlockLength;
    std::memcpy(pending_.data(), data + blocks * kBlockLength, pendingLength_);
}

void HmacSha1Calculator::FinishHmac(unsigned char* out) {
    if (compress_ != nullptr) {
        FinishWithBlockFunction(out);
        return;
    }
    unsigned char innerDigest[kOutputLength];
    unsigned int written = 0;
    TAVRIN_CHECK(EVP_DigestFinal_ex(running_, innerDigest, &written) == 1 && written == kOutputLength,
                 "EVP_DigestFinal_ex failed [" << written << "]");
    // running_ has been finalized, so it can take over the keyed outer state without a further
    // context.
    TAVRIN_CHECK(EVP_MD_CTX_copy_ex(running_, outer_) == 1, "EVP_MD_CTX_copy_ex failed");
    TAVRIN_CHECK(EVP_DigestUpdate(running_, innerDigest, sizeof(innerDigest)) == 1, "EVP_DigestUpdate failed");
    TAVRIN_CHECK(EVP_DigestFinal_ex(running_, out, &written) == 1 && written == kOutputLength,
                 "EVP_DigestFinal_ex failed [" << written << "]");
    OPENSSL_cleanse(innerDigest, sizeof(innerDigest));
}

// The 0x80 byte and the 8-byte count must fit behind the pending bytes. With 55 pending they just
// fill the block; with 56 the padding runs over into a second one.
void HmacSha1Calculator::FinishWithBlockFunction(unsigned char* out) {
    // The inner hash's padding: 0x80, zeros, the bit count in the last 8 bytes of a block.
    pending_[pendingLength_] = 0x80;
    if (pendingLength_ + 1 > kBlockLength - 8) {
        std::memset(pending_.data() + pendingLength_ + 1, 0, kBlockLength - pendingLength_ - 1);
        compress_(runningState_.data(), pending_.data(), 1);
        std::memset(pending_.data(), 0, kBlockLength - 8);
    } else {
        std::memset(pending_.data() + pendingLength_ + 1, 0, kBlockLength - 8 - pendingLength_ - 1);
    }
    // A 20-byte message gives fedLength_ 64 + 20 = 84 and a count of 672 bits.
    HmacSha1CalculatorStoreBigEndian64(pending_.data() + kBlockLength - 8, fedLength_ * 8);
    compress_(runningState_.data(), pending_.data(), 1);
    // The outer hash over the outer pad and the inner digest: one block, its padding included.
    unsigned char block[kBlockLength] = {};
    for (size_t word = 0; word < runningState_.size(); ++word) {
        StoreBigEndian32(block + 4 * word, runningState_[word]);
    }
    block[kOutputLength] = 0x80;
    HmacSha1CalculatorStoreBigEndian64(block + kBlockLength - 8, (kBlockLength + kOutputLength) * 8);
    // The inner digest must be in block by now, because this overwrites the state it was read
    // from.
    runningState_ = outerState_;
    compress_(runningState_.data(), block, 1);
    OPENSSL_cleanse(block, sizeof(block));
    for (size_t word = 0; word < runningState_.size(); ++word) {
        StoreBigEndian32(out + 4 * word, runningState_[word]);
    }
    pendingLength_ = 0;
}

// The length test comes first so that memcmp stays within key_; an empty key skips memcmp, so its
// pointer may be null.
bool HmacSha1Calculator::HoldsKey(const char* key, size_t keyLength) const {
    return keyLength == key_.size() && (keyLength == 0 || std::memcmp(key, key_.data(), keyLength) == 0);
}

void HmacSha1Calculator::SetKey(const char* key, size_t keyLength) {
    // Cleared until the pads are in place, so that after a failure partway the next StartHmac sets
    // the key again instead of using half-made states.
    keyed_ = false;
    unsigned char block[kBlockLength] = {};
    const ScopedCleanse blockCleanse{block, sizeof(block)};
    if (keyLength > kBlockLength) {
        // RFC 2104: a key longer than the block is replaced by its hash.
        unsigned int written = 0;
        TAVRIN_CHECK(EVP_Digest(key, keyLength, block, &written, OpenSslAlgorithms::Sha1(), nullptr) == 1 &&
                         written == kOutputLength,
                     "EVP_Digest failed [" << written << "]");
    } else if (keyLength > 0) {
        std::memcpy(block, key, keyLength);
    }
    unsigned char innerPad[kBlockLength];
    const ScopedCleanse innerCleanse{innerPad, sizeof(innerPad)};
    unsigned char outerPad[kBlockLength];
    const ScopedCleanse outerCleanse{outerPad, sizeof(outerPad)};
    for (size_t index = 0; index < kBlockLength; ++index) {
        innerPad[index] = static_cast<unsigned char>(block[index] ^ kInnerPad);
        outerPad[index] = static_cast<unsigned char>(block[index] ^ kOuterPad);
    }
    SetPads(innerPad, outerPad);
    // Wiped first, because assign may move to new storage or leave old bytes behind a shorter key.
    OPENSSL_cleanse(key_.data(), key_.size());
    key_.assign(key, key + keyLength);
    keyed_ = true;
}

// Hashes one pad block into each starting state, so a later message begins from a copy rather than
// from the key.
void HmacSha1Calculator::SetPads(const unsigned char* innerPad, const unsigned char* outerPad) {
    if (compress_ != nullptr) {
        std::memcpy(innerState_.data(), kInitialState, sizeof(kInitialState));
        std::memcpy(outerState_.data(), kInitialState, sizeof(kInitialState));
        compress_(innerState_.data(), innerPad, 1);
        compress_(outerState_.data(), outerPad, 1);
        return;
    }
    const EVP_MD* sha1 = OpenSslAlgorithms::Sha1();
    TAVRIN_CHECK(EVP_DigestInit_ex(inner_, sha1, nullptr) == 1 && EVP_DigestUpdate(inner_, innerPad, kBlockLength) == 1,
                 "EVP_DigestInit_ex failed");
    TAVRIN_CHECK(EVP_DigestInit_ex(outer_, sha1, nullptr) == 1 && EVP_DigestUpdate(outer_, outerPad, kBlockLength) == 1,
                 "EVP_DigestInit_ex failed");
}

}  // namespace crypto
}  // namespace tavrin
