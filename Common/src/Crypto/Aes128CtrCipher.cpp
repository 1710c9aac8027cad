#include "Crypto/Aes128CtrCipher.h"

#include "Crypto/OpenSslAlgorithms.h"
#include "Memory/Buffer2ViewAccessor.h"
#include "System/Checks.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <climits>

namespace tavrin {
namespace crypto {
namespace {

using memory::Buffer2View;

constexpr int kEncrypt = 1;
constexpr int kDecrypt = 0;

// Feeds the input's fragments in order to the update call, writing from `output` on; returns the bytes written.
template <typename Update>
size_t ProcessFragments(const Buffer2View<const uint8_t*>& input, uint8_t* output, Update&& update) {
    size_t produced = 0;
    auto iterator = input.GetFragmentIterator();
    for (;;) {
        const auto fragment = iterator.GetFragmentInfo();
        if (fragment.size != 0) {
            TAVRIN_CHECK(fragment.size <= INT_MAX, "Fragment of [" << fragment.size << "] bytes is too long");
            produced += update(output + produced, fragment.data, static_cast<int>(fragment.size));
        }
        if (!iterator.HasNext()) {
            return produced;
        }
        iterator = iterator.GetNext();
    }
}

}  // namespace

Aes128CtrCipher::Aes128CtrCipher(const std::shared_ptr<const memory::BufferFactory>& bufferFactory)
    : bufferFactory_(bufferFactory) {
    encryption_.context = EVP_CIPHER_CTX_new();
    TAVRIN_CHECK(encryption_.context != nullptr, "Enryption context must not be null");
    decryption_.context = EVP_CIPHER_CTX_new();
    if (decryption_.context == nullptr) {
        EVP_CIPHER_CTX_free(encryption_.context);
        TAVRIN_FAIL("Decryption context must not be null");
    }
}

Aes128CtrCipher::~Aes128CtrCipher() {
    EVP_CIPHER_CTX_free(encryption_.context);
    EVP_CIPHER_CTX_free(decryption_.context);
    OPENSSL_cleanse(encryption_.key.data(), encryption_.key.size());
    OPENSSL_cleanse(decryption_.key.data(), decryption_.key.size());
}

size_t Aes128CtrCipher::GetWorkspaceLength(int length) const {
    // Negative lengths widen to huge unsigned values, as callers never pass them.
    const uint64_t widened = static_cast<uint64_t>(static_cast<int64_t>(length));
    return widened > kBlockLength ? widened : kBlockLength;
}

size_t Aes128CtrCipher::Encrypt(const Buffer2View<const uint8_t*>& key, const Buffer2View<const uint8_t*>& counterBlock,
                                int /*length*/, const Buffer2View<const uint8_t*>& input,
                                const Buffer2View<uint8_t*>& output) {
    StartEncryption(key, counterBlock);
    size_t room = 0;
    uint8_t* out = output.GetSize() == 0 ? nullptr : memory::Buffer2ViewAccessor::GetPointer(output, &room);
    TAVRIN_CHECK(room >= input.GetSize(), "Output must be one contiguous run of at least [" << input.GetSize()
                                                                                          << "] bytes, got [" << room
                                                                                          << "]");
    const size_t produced =
        ProcessFragments(input, out, [this](uint8_t* destination, const uint8_t* source, int sourceLength) {
            int written = 0;
            const int result = EVP_EncryptUpdate(encryption_.context, destination, &written, source, sourceLength);
            TAVRIN_CHECK(result == 1, "EVP_EncryptUpdate failed [" << result << "]");
            return static_cast<size_t>(written);
        });
    // Counter mode keeps no partial block, so the final step writes nothing.
    uint8_t unused[kBlockLength];
    int finalLength = 0;
    const int result = EVP_EncryptFinal_ex(encryption_.context, unused, &finalLength);
    TAVRIN_CHECK(result == 1 && finalLength == 0, "EVP_EncryptFinal_ex failed [" << result << "]");
    return produced;
}

memory::Buffer2 Aes128CtrCipher::Decrypt(const Buffer2View<const uint8_t*>& key,
                                         const Buffer2View<const uint8_t*>& counterBlock, int length,
                                         const Buffer2View<const uint8_t*>& input) {
    // The result holds exactly the input's bytes: a length that differs from the input would either
    // overflow it or hand out bytes never written.
    TAVRIN_CHECK(length >= 0 && static_cast<uint64_t>(length) == input.GetSize(),
                 "Decrypt length [" << length << "] must equal the input's [" << input.GetSize() << "] bytes");
    StartDecryption(key, counterBlock);
    const size_t size = static_cast<size_t>(length);
    memory::Buffer2 plaintext = bufferFactory_->CreateBuffer2(size, bufferFactory_->CalculateBufferCapacity(size));
    uint8_t* out = size == 0 ? nullptr : memory::Buffer2ViewAccessor::GetPointer(Buffer2View<uint8_t*>(plaintext), nullptr);
    const size_t produced =
        ProcessFragments(input, out, [this](uint8_t* destination, const uint8_t* source, int sourceLength) {
            int written = 0;
            const int result = EVP_DecryptUpdate(decryption_.context, destination, &written, source, sourceLength);
            TAVRIN_CHECK(result == 1, "EVP_DecryptUpdate failed [" << result << "]");
            return static_cast<size_t>(written);
        });
    uint8_t unused[kBlockLength];
    int finalLength = 0;
    TAVRIN_CHECK(EVP_DecryptFinal_ex(decryption_.context, unused, &finalLength) == 1 && finalLength == 0 &&
                     produced == size,
                 "EVP_DecryptFinal failed");
    return plaintext;
}

void Aes128CtrCipher::StartEncryption(const Buffer2View<const uint8_t*>& key,
                                      const Buffer2View<const uint8_t*>& counterBlock) {
    const int result = Start(&encryption_, key, counterBlock, kEncrypt);
    TAVRIN_CHECK(result == 1, "EVP_EncryptInit_ex failed [" << result << "]");
}

void Aes128CtrCipher::StartDecryption(const Buffer2View<const uint8_t*>& key,
                                      const Buffer2View<const uint8_t*>& counterBlock) {
    const int result = Start(&decryption_, key, counterBlock, kDecrypt);
    TAVRIN_CHECK(result == 1, "EVP_DecryptInit_ex failed [" << result << "]");
}

int Aes128CtrCipher::Start(Direction* direction, const Buffer2View<const uint8_t*>& key,
                           const Buffer2View<const uint8_t*>& counterBlock, int encrypt) {
    std::array<uint8_t, kKeyLength> keyBytes;
    std::array<uint8_t, kCounterBlockLength> counterBlockBytes;
    ReadKeyAndCounterBlock(key, counterBlock, &keyBytes, &counterBlockBytes);
    const bool rekey = !direction->keyed || keyBytes != direction->key;
    // Keyed with this key before: only the counter block is set, which also restarts the key stream.
    const int result =
        EVP_CipherInit_ex2(direction->context, rekey ? OpenSslAlgorithms::Aes128Ctr() : nullptr,
                           rekey ? keyBytes.data() : nullptr, counterBlockBytes.data(), encrypt, nullptr);
    direction->keyed = result == 1;
    if (rekey) {
        direction->key = keyBytes;
    }
    OPENSSL_cleanse(keyBytes.data(), keyBytes.size());
    return result;
}

void Aes128CtrCipher::ReadKeyAndCounterBlock(const Buffer2View<const uint8_t*>& key,
                                             const Buffer2View<const uint8_t*>& counterBlock,
                                             std::array<uint8_t, kKeyLength>* keyBytes,
                                             std::array<uint8_t, kCounterBlockLength>* counterBlockBytes) {
    // The library reads exactly 16 bytes from each; a shorter view (an empty key above all) must not
    // fall back on whatever the context held.
    TAVRIN_CHECK(key.GetSize() == kKeyLength, "Key must be [" << kKeyLength << "] bytes, got [" << key.GetSize() << "]");
    TAVRIN_CHECK(counterBlock.GetSize() == kCounterBlockLength,
                 "Counter block must be [" << kCounterBlockLength << "] bytes, got [" << counterBlock.GetSize() << "]");
    memory::Buffer2ViewAccessor::ReadBytes(key, keyBytes->data(), 0, kKeyLength);
    memory::Buffer2ViewAccessor::ReadBytes(counterBlock, counterBlockBytes->data(), 0, kCounterBlockLength);
}

}  // namespace crypto
}  // namespace tavrin
