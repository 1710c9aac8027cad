/*
 * Encrypts and authenticates SRTP packets through direct OpenSSL calls. BareOpenSsl sets up its
 * ciphers and HMAC once from the session keys. Protect then encrypts the payload in place and
 * appends a tag over header and ciphertext, while Unprotect checks the tag before it decrypts into
 * a separate buffer. The counter block and the running hash are members that each call overwrites,
 * so one object must not be used by two threads at once.
 */
#pragma once

// The bare SRTP primitives that the SRTP benchmarks measure ours against.
#define OPENSSL_SUPPRESS_DEPRECATED

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/sha.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

namespace tavrin {
namespace bench {

constexpr size_t kBareSrtpHeaderLength = 12;
constexpr size_t kBareSrtpTagLength = 10;

// HMAC-SHA1 from the key's pad states (RFC 2104), computed when the key changes.
class PadStateHmac {
public:
    // Each state absorbs one full block of key XOR fill, which spares every packet those two
    // compressions. The key must fit in the 64-byte pad, since a longer one is not hashed first;
    // the caller passes 20 bytes.
    void Key(const uint8_t* key, size_t length) {
        uint8_t pad[SHA_CBLOCK];
        for (const auto& [state, fill] : {std::pair<SHA_CTX*, uint8_t>{&inner_, 0x36}, {&outer_, 0x5c}}) {
            std::memset(pad, fill, sizeof(pad));
            for (size_t index = 0; index < length; ++index) {
                pad[index] ^= key[index];
            }
            SHA1_Init(state);
            SHA1_Update(state, pad, sizeof(pad));
        }
        OPENSSL_cleanse(pad, sizeof(pad));
    }
    // Works on a copy, so the keyed state stays intact for the next packet. Start must come before
    // Update and Finish.
    void Start() { running_ = inner_; }
    void Update(const void* data, size_t length) { SHA1_Update(&running_, data, length); }
    void Finish(uint8_t* out) {
        uint8_t innerDigest[SHA_DIGEST_LENGTH];
        SHA1_Final(innerDigest, &running_);
        running_ = outer_;
        SHA1_Update(&running_, innerDigest, sizeof(innerDigest));
        SHA1_Final(out, &running_);
    }

private:
    SHA_CTX inner_;
    SHA_CTX outer_;
    SHA_CTX running_;
};

// The session keys of one direction (RFC 3711 section 4.3).
struct SessionKeys {
    std::array<uint8_t, 16> key;
    std::array<uint8_t, 14> salt;
    std::array<uint8_t, 20> authenticationKey;
};

// The floor of SRTP for AES-128-CTR with HMAC-SHA1-80 (RFC 3711): AES-128-CTR through one EVP
// context keyed once (only the counter block set per packet) and HMAC-SHA1 from the key's pad states
// (per packet: the data, then two compression blocks). The packet has a 12-byte header; what follows
// it is the payload, then the 10-byte tag.
class BareOpenSsl {
public:
    explicit BareOpenSsl(const SessionKeys& keys)
        : keys_(keys), cipher_(EVP_CIPHER_fetch(nullptr, "AES-128-CTR", nullptr)) {
        encrypt_ = EVP_CIPHER_CTX_new();
        decrypt_ = EVP_CIPHER_CTX_new();
        EVP_EncryptInit_ex2(encrypt_, cipher_, keys.key.data(), nullptr, nullptr);
        EVP_DecryptInit_ex2(decrypt_, cipher_, keys.key.data(), nullptr, nullptr);
        hmac_.Key(keys.authenticationKey.data(), keys.authenticationKey.size());
    }
    ~BareOpenSsl() {
        EVP_CIPHER_CTX_free(encrypt_);
        EVP_CIPHER_CTX_free(decrypt_);
        EVP_CIPHER_free(cipher_);
    }

    void Protect(uint8_t* packet, size_t payloadLength, uint32_t rolloverCount) {
        Iv(packet, rolloverCount);
        int written = 0;
        // Null cipher and key keep the key schedule from the constructor; only the counter block
        // is replaced.
        EVP_EncryptInit_ex2(encrypt_, nullptr, nullptr, iv_, nullptr);
        EVP_EncryptUpdate(encrypt_, packet + kBareSrtpHeaderLength, &written, packet + kBareSrtpHeaderLength,
                          static_cast<int>(payloadLength));
        uint8_t tag[SHA_DIGEST_LENGTH];
        Tag(packet, kBareSrtpHeaderLength + payloadLength, rolloverCount, tag);
        // Only the first 10 of the 20 digest bytes are sent. The buffer must have room for them
        // behind the payload.
        std::memcpy(packet + kBareSrtpHeaderLength + payloadLength, tag, kBareSrtpTagLength);
    }

    bool Unprotect(const uint8_t* packet, size_t payloadLength, uint32_t rolloverCount, uint8_t* plaintext) {
        uint8_t tag[SHA_DIGEST_LENGTH];
        Tag(packet, kBareSrtpHeaderLength + payloadLength, rolloverCount, tag);
        // The comparison takes the same time wherever the bytes differ. On a mismatch the
        // plaintext buffer is left untouched.
        if (CRYPTO_memcmp(tag, packet + kBareSrtpHeaderLength + payloadLength, kBareSrtpTagLength) != 0) {
            return false;
        }
        Iv(packet, rolloverCount);
        int written = 0;
        EVP_DecryptInit_ex2(decrypt_, nullptr, nullptr, iv_, nullptr);
        EVP_DecryptUpdate(decrypt_, plaintext, &written, packet + kBareSrtpHeaderLength,
                          static_cast<int>(payloadLength));
        return true;
    }

private:
    // The salt fills bytes 0 to 13. The SSRC is XORed into bytes 4 to 7, the rollover count, high
    // byte first, into 8 to 11, and the sequence number into 12 and 13. Rollover count 1 with
    // sequence number 0x0102 thus changes byte 11 by 0x01, byte 12 by 0x01 and byte 13 by 0x02.
    // The last two bytes stay zero for CTR to count blocks.
    void Iv(const uint8_t* packet, uint32_t rolloverCount) {
        std::memset(iv_, 0, sizeof(iv_));
        std::memcpy(iv_, keys_.salt.data(), keys_.salt.size());
        for (int byte = 0; byte < 4; ++byte) {
            iv_[4 + byte] ^= packet[8 + byte];
            iv_[8 + byte] ^= static_cast<uint8_t>(rolloverCount >> (24 - 8 * byte));
        }
        iv_[12] ^= packet[2];
        iv_[13] ^= packet[3];
    }

    // The rollover count is authenticated after the packet but is not carried in it, so a receiver
    // with a different count computes another tag.
    void Tag(const uint8_t* packet, size_t length, uint32_t rolloverCount, uint8_t* tag) {
        const uint8_t rolloverCountBytes[4] = {
            static_cast<uint8_t>(rolloverCount >> 24), static_cast<uint8_t>(rolloverCount >> 16),
            static_cast<uint8_t>(rolloverCount >> 8), static_cast<uint8_t>(rolloverCount)};
        hmac_.Start();
        hmac_.Update(packet, length);
        hmac_.Update(rolloverCountBytes, sizeof(rolloverCountBytes));
        hmac_.Finish(tag);
    }

    const SessionKeys keys_;
    EVP_CIPHER* cipher_;
    EVP_CIPHER_CTX* encrypt_;
    EVP_CIPHER_CTX* decrypt_;
    PadStateHmac hmac_;
    uint8_t iv_[16];
};

}  // namespace bench
}  // namespace tavrin
