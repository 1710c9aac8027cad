#include "Common/Crypto/Aes128CtrCipher.h"

#include "Common/Memory/Buffer2ViewAccessor.h"
#include "Common/System/Checks.h"
#include "Crypto/OpenSslAlgorithms.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstring>

#include <endian.h>

namespace tavrin {
namespace crypto {
namespace {

using memory::Buffer2View;

constexpr int kEncrypt = 1;
constexpr int kDecrypt = 0;

// Failures are reported out of line, so that the per-packet path stays a few compares and the library calls.
[[noreturn]] __attribute__((noinline, cold)) void FailCall(const char* call, int result) {
    TAVRIN_FAIL(call << " failed [" << result << "]");
}

[[noreturn]] __attribute__((noinline, cold)) void FailRoom(size_t needed, size_t room) {
    TAVRIN_FAIL("Output must be one contiguous run of at least [" << needed << "] bytes, got [" << room << "]");
}

[[noreturn]] __attribute__((noinline, cold)) void FailSizes(size_t keySize, size_t counterBlockSize) {
    TAVRIN_CHECK(keySize == Aes128CtrCipher::kKeyLength,
                 "Key must be [" << Aes128CtrCipher::kKeyLength << "] bytes, got [" << keySize << "]");
    TAVRIN_FAIL("Counter block must be [" << Aes128CtrCipher::kCounterBlockLength << "] bytes, got ["
                                          << counterBlockSize << "]");
}

bool SameKey(const uint8_t* first, const uint8_t* second) {
    uint64_t a[2];
    uint64_t b[2];
    std::memcpy(a, first, sizeof(a));
    std::memcpy(b, second, sizeof(b));
    return ((a[0] ^ b[0]) | (a[1] ^ b[1])) == 0;
}

// The view's bytes in place when they lie in one fragment; null otherwise (or when empty). Read straight
// from the fragment: this runs several times per packet.
template <typename T>
T ContiguousBytes(const Buffer2View<T>& view) {
    const memory::Buffer2* buffer = view.GetBuffer();
    const size_t index = view.GetFragmentIndex();
    const size_t size = view.GetSize();
    if (buffer == nullptr || size == 0 || index >= memory::Buffer2::kMaxNumberOfFragments) {
        return nullptr;
    }
    const memory::BufferFragment& fragment = buffer->GetFragment(index);
    const size_t offset = view.GetOffsetInFragment();
    if (!fragment.IsInUse() || offset > fragment.size || size > fragment.size - offset) {
        return nullptr;
    }
    return fragment.GetBytes() + offset;
}

uint64_t LoadBigEndian64(const uint8_t* bytes) {
    uint64_t value;
    std::memcpy(&value, bytes, sizeof(value));
    return be64toh(value);
}

void StoreBigEndian64(uint8_t* bytes, uint64_t value) {
    value = htobe64(value);
    std::memcpy(bytes, &value, sizeof(value));
}

// The key and counter block bytes of two views of 16 bytes each: in place as a rule, copied only when a
// view spans fragments (the key's copy wiped on the way out).
class KeyAndCounterBlockBytes {
public:
    KeyAndCounterBlockBytes(const Buffer2View<const uint8_t*>& keyView,
                            const Buffer2View<const uint8_t*>& counterView) {
        if (keyView.GetSize() != Aes128CtrCipher::kKeyLength ||
            counterView.GetSize() != Aes128CtrCipher::kCounterBlockLength) {
            FailSizes(keyView.GetSize(), counterView.GetSize());
        }
        key = ContiguousBytes(keyView);
        counterBlock = ContiguousBytes(counterView);
        if (key == nullptr) {
            memory::Buffer2ViewAccessor::ReadBytes(keyView, keyCopy_.data(), 0, keyCopy_.size());
            key = keyCopy_.data();
        }
        if (counterBlock == nullptr) {
            memory::Buffer2ViewAccessor::ReadBytes(counterView, counterBlockCopy_.data(), 0, counterBlockCopy_.size());
            counterBlock = counterBlockCopy_.data();
        }
    }
    ~KeyAndCounterBlockBytes() {
        if (key == keyCopy_.data()) {
            OPENSSL_cleanse(keyCopy_.data(), keyCopy_.size());
        }
    }
    KeyAndCounterBlockBytes(const KeyAndCounterBlockBytes&) = delete;
    KeyAndCounterBlockBytes& operator=(const KeyAndCounterBlockBytes&) = delete;

    const uint8_t* key = nullptr;
    const uint8_t* counterBlock = nullptr;

private:
    std::array<uint8_t, Aes128CtrCipher::kKeyLength> keyCopy_;
    std::array<uint8_t, Aes128CtrCipher::kCounterBlockLength> counterBlockCopy_;
};

// Feeds the input's fragments in order to the update call, writing from `output` on; returns the bytes written.
template <typename Update>
size_t ProcessFragments(const Buffer2View<const uint8_t*>& input, uint8_t* output, Update&& update) {
    if (const uint8_t* bytes = ContiguousBytes(input)) {
        TAVRIN_CHECK(input.GetSize() <= INT_MAX, "Input of [" << input.GetSize() << "] bytes is too long");
        return update(output, bytes, static_cast<int>(input.GetSize()));
    }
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
    encryption_.blocks = EVP_CIPHER_CTX_new();
    decryption_.blocks = EVP_CIPHER_CTX_new();
    if (decryption_.context == nullptr || encryption_.blocks == nullptr || decryption_.blocks == nullptr) {
        EVP_CIPHER_CTX_free(encryption_.context);
        EVP_CIPHER_CTX_free(decryption_.context);
        EVP_CIPHER_CTX_free(encryption_.blocks);
        EVP_CIPHER_CTX_free(decryption_.blocks);
        TAVRIN_FAIL("Decryption context must not be null");
    }
}

Aes128CtrCipher::~Aes128CtrCipher() {
    EVP_CIPHER_CTX_free(encryption_.context);
    EVP_CIPHER_CTX_free(decryption_.context);
    EVP_CIPHER_CTX_free(encryption_.blocks);
    EVP_CIPHER_CTX_free(decryption_.blocks);
    OPENSSL_cleanse(encryption_.key.data(), encryption_.key.size());
    OPENSSL_cleanse(decryption_.key.data(), decryption_.key.size());
    OPENSSL_cleanse(encryption_.blocksKey.data(), encryption_.blocksKey.size());
    OPENSSL_cleanse(decryption_.blocksKey.data(), decryption_.blocksKey.size());
}

size_t Aes128CtrCipher::GetWorkspaceLength(int length) const {
    // Negative lengths widen to huge unsigned values, as callers never pass them.
    const uint64_t widened = static_cast<uint64_t>(static_cast<int64_t>(length));
    return widened > kBlockLength ? widened : kBlockLength;
}

size_t Aes128CtrCipher::Encrypt(const Buffer2View<const uint8_t*>& key, const Buffer2View<const uint8_t*>& counterBlock,
                                int /*length*/, const Buffer2View<const uint8_t*>& input,
                                const Buffer2View<uint8_t*>& output) {
    uint8_t* out = ContiguousBytes(output);
    const size_t room = out == nullptr ? 0 : output.GetSize();
    if (input.GetSize() <= kShortInputLength) {
        const KeyAndCounterBlockBytes bytes(key, counterBlock);
        if (room < input.GetSize()) {
            FailRoom(input.GetSize(), room);
        }
        return ProcessShort(&encryption_, bytes.key, bytes.counterBlock, input, out);
    }
    StartEncryption(key, counterBlock);
    if (room < input.GetSize()) {
        FailRoom(input.GetSize(), room);
    }
    const size_t produced =
        ProcessFragments(input, out, [this](uint8_t* destination, const uint8_t* source, int sourceLength) {
            int written = 0;
            const int result = EVP_EncryptUpdate(encryption_.context, destination, &written, source, sourceLength);
            if (result != 1) {
                FailCall("EVP_EncryptUpdate", result);
            }
            return static_cast<size_t>(written);
        });
    // Counter mode keeps no partial block: the final step would write nothing, and the next packet's
    // counter block restarts the key stream, so it is left out.
    return produced;
}

memory::Buffer2 Aes128CtrCipher::Decrypt(const Buffer2View<const uint8_t*>& key,
                                         const Buffer2View<const uint8_t*>& counterBlock, int length,
                                         const Buffer2View<const uint8_t*>& input) {
    // The result holds exactly the input's bytes: a length that differs from the input would either
    // overflow it or hand out bytes never written.
    TAVRIN_CHECK(length >= 0 && static_cast<uint64_t>(length) == input.GetSize(),
                 "Decrypt length [" << length << "] must equal the input's [" << input.GetSize() << "] bytes");
    const size_t size = static_cast<size_t>(length);
    if (size <= kShortInputLength) {
        const KeyAndCounterBlockBytes bytes(key, counterBlock);
        memory::Buffer2 plaintext = TakePlaintextBlock(size);
        const size_t produced = ProcessShort(&decryption_, bytes.key, bytes.counterBlock, input, plaintextBlock_.get());
        TAVRIN_CHECK(produced == size, "Decrypted [" << produced << "] of [" << size << "] bytes");
        return plaintext;
    }
    StartDecryption(key, counterBlock);
    memory::Buffer2 plaintext = TakePlaintextBlock(size);
    // The plaintext is the block's first `size` bytes.
    uint8_t* out = plaintextBlock_.get();
    const size_t produced =
        ProcessFragments(input, out, [this](uint8_t* destination, const uint8_t* source, int sourceLength) {
            int written = 0;
            const int result = EVP_DecryptUpdate(decryption_.context, destination, &written, source, sourceLength);
            if (result != 1) {
                FailCall("EVP_DecryptUpdate", result);
            }
            return static_cast<size_t>(written);
        });
    TAVRIN_CHECK(produced == size, "Decrypted [" << produced << "] of [" << size << "] bytes");
    return plaintext;
}

memory::Buffer2 Aes128CtrCipher::TakePlaintextBlock(size_t size) {
    if (plaintextBlock_ != nullptr && plaintextBlock_.use_count() == 1 && plaintextCapacity_ >= size) {
        // The caller's last reference went away on its own thread; see its writes before overwriting.
        std::atomic_thread_fence(std::memory_order_acquire);
        if (plaintextWritten_ > size) {
            std::memset(plaintextBlock_.get() + size, 0, plaintextWritten_ - size);
        }
    } else {
        plaintextCapacity_ = std::max<size_t>(bufferFactory_->CalculateBufferCapacity(size), size);
        // Decryption writes the plaintext's bytes; whatever it leaves unwritten is never handed out.
        plaintextBlock_ = bufferFactory_->CreateBuffer2ForOverwrite(size, plaintextCapacity_).GetFragment(0).data;
    }
    plaintextWritten_ = size;
    return memory::Buffer2(memory::BufferFragment(plaintextBlock_, plaintextCapacity_, size, 0));
}

void Aes128CtrCipher::StartEncryption(const Buffer2View<const uint8_t*>& key,
                                      const Buffer2View<const uint8_t*>& counterBlock) {
    const int result = Start(&encryption_, key, counterBlock, kEncrypt);
    if (result != 1) {
        FailCall("EVP_EncryptInit_ex", result);
    }
}

void Aes128CtrCipher::StartDecryption(const Buffer2View<const uint8_t*>& key,
                                      const Buffer2View<const uint8_t*>& counterBlock) {
    const int result = Start(&decryption_, key, counterBlock, kDecrypt);
    if (result != 1) {
        FailCall("EVP_DecryptInit_ex", result);
    }
}

int Aes128CtrCipher::Start(Direction* direction, const Buffer2View<const uint8_t*>& key,
                           const Buffer2View<const uint8_t*>& counterBlock, int encrypt) {
    // The library reads exactly 16 bytes from each; a shorter view (an empty key above all) must not
    // fall back on whatever the context held.
    if (key.GetSize() != kKeyLength || counterBlock.GetSize() != kCounterBlockLength) {
        FailSizes(key.GetSize(), counterBlock.GetSize());
    }
    // Bytes in place as a rule; a copy only for a key or counter block that spans fragments.
    std::array<uint8_t, kKeyLength> keyCopy;
    std::array<uint8_t, kCounterBlockLength> counterBlockCopy;
    const uint8_t* keyBytes = ContiguousBytes(key);
    const uint8_t* counterBlockBytes = ContiguousBytes(counterBlock);
    if (keyBytes == nullptr || counterBlockBytes == nullptr) {
        ReadKeyAndCounterBlock(key, counterBlock, &keyCopy, &counterBlockCopy);
        keyBytes = keyCopy.data();
        counterBlockBytes = counterBlockCopy.data();
    }
    const bool rekey = !direction->keyed || !SameKey(keyBytes, direction->key.data());
    // Keyed with this key before: only the counter block is set, which also restarts the key stream.
    const int result = EVP_CipherInit_ex2(direction->context, rekey ? OpenSslAlgorithms::Aes128Ctr() : nullptr,
                                          rekey ? keyBytes : nullptr, counterBlockBytes, encrypt, nullptr);
    direction->keyed = result == 1;
    if (rekey) {
        std::memcpy(direction->key.data(), keyBytes, kKeyLength);
    }
    if (keyBytes == keyCopy.data()) {
        OPENSSL_cleanse(keyCopy.data(), keyCopy.size());
    }
    return result;
}

size_t Aes128CtrCipher::ProcessShort(Direction* direction, const uint8_t* key, const uint8_t* counterBlock,
                                     const Buffer2View<const uint8_t*>& input, uint8_t* output) {
    if (!direction->blocksKeyed || !SameKey(key, direction->blocksKey.data())) {
        direction->blocksKeyed = false;
        const int result =
            EVP_EncryptInit_ex2(direction->blocks, OpenSslAlgorithms::Aes128Ecb(), key, nullptr, nullptr);
        if (result != 1) {
            FailCall("EVP_EncryptInit_ex", result);
        }
        EVP_CIPHER_CTX_set_padding(direction->blocks, 0);
        std::memcpy(direction->blocksKey.data(), key, kKeyLength);
        direction->blocksKeyed = true;
    }
    const size_t length = input.GetSize();
    if (length == 0) {
        return 0;
    }
    // The counter blocks, then encrypted in place into the key stream.
    const size_t blocks = (length + kBlockLength - 1) / kBlockLength;
    alignas(16) uint8_t stream[kShortInputLength];
    uint64_t high = LoadBigEndian64(counterBlock);
    uint64_t low = LoadBigEndian64(counterBlock + 8);
    for (size_t block = 0; block < blocks; ++block) {
        StoreBigEndian64(stream + block * kBlockLength, high);
        StoreBigEndian64(stream + block * kBlockLength + 8, low);
        high += ++low == 0 ? 1 : 0;
    }
    int written = 0;
    const int result =
        EVP_EncryptUpdate(direction->blocks, stream, &written, stream, static_cast<int>(blocks * kBlockLength));
    if (result != 1 || static_cast<size_t>(written) != blocks * kBlockLength) {
        FailCall("EVP_EncryptUpdate", result);
    }
    return ProcessFragments(input, output,
                            [&stream, output](uint8_t* destination, const uint8_t* source, int sourceLength) {
                                const uint8_t* keyStream = stream + (destination - output);
                                for (int index = 0; index < sourceLength; ++index) {
                                    destination[index] = static_cast<uint8_t>(source[index] ^ keyStream[index]);
                                }
                                return static_cast<size_t>(sourceLength);
                            });
}

void Aes128CtrCipher::ReadKeyAndCounterBlock(const Buffer2View<const uint8_t*>& key,
                                             const Buffer2View<const uint8_t*>& counterBlock,
                                             std::array<uint8_t, kKeyLength>* keyBytes,
                                             std::array<uint8_t, kCounterBlockLength>* counterBlockBytes) {
    memory::Buffer2ViewAccessor::ReadBytes(key, keyBytes->data(), 0, kKeyLength);
    memory::Buffer2ViewAccessor::ReadBytes(counterBlock, counterBlockBytes->data(), 0, kCounterBlockLength);
}

}  // namespace crypto
}  // namespace tavrin
