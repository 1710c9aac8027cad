#pragma once

#include "Common/Crypto/ICipher.h"
#include "Common/Memory/BufferFactory.h"

#include <openssl/types.h>

#include <array>
#include <memory>

namespace tavrin {
namespace crypto {

// AES-128 in counter mode (the counter block a 128-bit big-endian number, incremented per 16 bytes), fed
// fragment by fragment without joining them; the key stream runs on across fragments. The key schedule is
// computed only when the key changes: a packet under the same key as the previous one sets its counter
// block and nothing else, and Encrypt allocates nothing. Decrypt hands out one block that it takes back
// once the caller has let go of it, so a caller that drops each plaintext before the next allocates nothing.
//
// Inputs of up to kShortInputLength bytes (any packet that fits a network frame) take their key stream
// from AES on counter blocks laid out here, through a second context keyed once: setting a counter
// block through the library costs as much as the AES of a short packet.
class Aes128CtrCipher final : public ICipher {
public:
    static constexpr size_t kKeyLength = 16;
    static constexpr size_t kCounterBlockLength = 16;
    static constexpr size_t kBlockLength = 16;
    static constexpr size_t kShortInputLength = 1536;

    explicit Aes128CtrCipher(const std::shared_ptr<const memory::BufferFactory>& bufferFactory);
    ~Aes128CtrCipher() override;
    Aes128CtrCipher(const Aes128CtrCipher&) = delete;
    Aes128CtrCipher& operator=(const Aes128CtrCipher&) = delete;

    memory::Buffer2 Decrypt(const memory::Buffer2View<const uint8_t*>& key,
                            const memory::Buffer2View<const uint8_t*>& counterBlock, int length,
                            const memory::Buffer2View<const uint8_t*>& input) override;
    size_t Encrypt(const memory::Buffer2View<const uint8_t*>& key,
                   const memory::Buffer2View<const uint8_t*>& counterBlock, int length,
                   const memory::Buffer2View<const uint8_t*>& input,
                   const memory::Buffer2View<uint8_t*>& output) override;
    size_t GetWorkspaceLength(int length) const override;

private:
    // One direction's context and the key it was last keyed with.
    struct Direction {
        EVP_CIPHER_CTX* context = nullptr;
        std::array<uint8_t, kKeyLength> key{};
        bool keyed = false;
        // AES on single blocks, for short inputs.
        EVP_CIPHER_CTX* blocks = nullptr;
        std::array<uint8_t, kKeyLength> blocksKey{};
        bool blocksKeyed = false;
    };

    void StartEncryption(const memory::Buffer2View<const uint8_t*>& key,
                         const memory::Buffer2View<const uint8_t*>& counterBlock);
    void StartDecryption(const memory::Buffer2View<const uint8_t*>& key,
                         const memory::Buffer2View<const uint8_t*>& counterBlock);
    // Sets the key (when it changed) and the counter block; returns the library's result.
    static int Start(Direction* direction, const memory::Buffer2View<const uint8_t*>& key,
                     const memory::Buffer2View<const uint8_t*>& counterBlock, int encrypt);
    // XORs the key stream from the counter block on into `output`; for inputs of up to kShortInputLength.
    static size_t ProcessShort(Direction* direction, const uint8_t* key, const uint8_t* counterBlock,
                               const memory::Buffer2View<const uint8_t*>& input, uint8_t* output);
    // The key and counter block copied out of views that span fragments.
    static void ReadKeyAndCounterBlock(const memory::Buffer2View<const uint8_t*>& key,
                                       const memory::Buffer2View<const uint8_t*>& counterBlock,
                                       std::array<uint8_t, kKeyLength>* keyBytes,
                                       std::array<uint8_t, kCounterBlockLength>* counterBlockBytes);

    // The block for a plaintext of `size` bytes: the last one handed out when nobody else holds it any
    // longer and it is large enough, a new one otherwise.
    memory::Buffer2 TakePlaintextBlock(size_t size);

    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
    Direction encryption_;
    Direction decryption_;
    std::shared_ptr<uint8_t> plaintextBlock_;
    size_t plaintextCapacity_ = 0;
    // Bytes of the block that the last plaintext covered: beyond a shorter plaintext they are zeroed, so a
    // recycled block reads like a new one.
    size_t plaintextWritten_ = 0;
};

}  // namespace crypto
}  // namespace tavrin
