/*
 * Encrypts and decrypts packet payloads in counter mode from a key, a salt, an SSRC and a packet
 * index. Each operation first bounds the payload length to an int, then has CalculateIv mix salt,
 * SSRC and index into a 16-byte counter block, and finally passes block and key to the cipher. The
 * allocating EncryptPacket delegates to the overload that fills the caller's buffers, and in-place
 * encryption delegates to in-place decryption. Apart from that overload, the operations share
 * counterBlock_, so calls on one object must not overlap.
 */
#include "Rtp/RtpPayloadCryptographer.h"

#include "Common/Memory/Buffer2ViewAccessor.h"
#include "Common/System/Checks.h"
#include "Crypto/SecretBuffer.h"

#include <endian.h>

#include <algorithm>
#include <climits>
#include <cstring>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace {

using ConstView = memory::Buffer2View<const uint8_t*>;
using View = memory::Buffer2View<uint8_t*>;

uint64_t LoadBigEndian64(const uint8_t* bytes) {
    uint64_t value;
    // Copied rather than read through a cast pointer, because the address may be unaligned:
    // CalculateIv loads from salt byte 6.
    std::memcpy(&value, bytes, sizeof(value));
    return be64toh(value);
}

void StoreBigEndian64(uint8_t* bytes, uint64_t value) {
    value = htobe64(value);
    std::memcpy(bytes, &value, sizeof(value));
}

// Failures are reported out of line, so that the per-packet path stays a few compares.
[[noreturn]] __attribute__((noinline, cold)) void FailSizes(size_t saltLength, size_t ivLength) {
    // Tested first, so when both sizes are wrong the salt is the one reported; getting past it
    // means the iv was too short.
    TAVRIN_CHECK(
        saltLength <= RtpPayloadCryptographer::kMaximumSaltLength,
        "Salt of [" << saltLength << "] bytes is longer than [" << RtpPayloadCryptographer::kMaximumSaltLength << "]");
    TAVRIN_FAIL("Counter block needs [" << RtpPayloadCryptographer::kCounterBlockLength << "] bytes, got [" << ivLength
                                        << "]");
}

[[noreturn]] __attribute__((noinline, cold)) void FailLength(size_t length) {
    TAVRIN_FAIL("Payload of [" << length << "] bytes is too long");
}

__attribute__((noinline, cold)) void WarnWritten(size_t length, size_t written) {
    TAVRIN_DEBUG_ASSERT(false, "Equal lengths of input ["
                                   << length << "] and encrypted [" << written
                                   << "] data were originally hard-coded here. Differences may have side effects");
}

// The view's first bytes (all of a salt, 16 of a counter block) in place when its first fragment
// holds them; null otherwise.
template <typename T>
T ContiguousBytes(const memory::Buffer2View<T>& view) {
    const auto first = view.GetFragmentIterator().GetFragmentInfo();
    // A 14-byte salt needs all 14 bytes in the first fragment, while a 20-byte iv needs only its
    // first 16 there.
    return first.size >= std::min<uint64_t>(view.GetSize(), RtpPayloadCryptographer::kCounterBlockLength) ? first.data
                                                                                                          : nullptr;
}

}  // namespace

RtpPayloadCryptographer::RtpPayloadCryptographer(std::shared_ptr<const memory::BufferFactory> bufferFactory,
                                                 std::shared_ptr<tavrin::crypto::ICipher> cipher)
    : bufferFactory_(std::move(bufferFactory)),
      cipher_(std::move(cipher)),
      counterBlock_(protocol::crypto::SecretBuffer::Create(kCounterBlockLength)) {}

void RtpPayloadCryptographer::CalculateIv(const ConstView& salt, const parsing::RtpSsrc& ssrc, uint64_t index,
                                          const View& iv) const {
    const size_t saltLength = salt.GetSize();
    // Must precede the arithmetic below: a salt of 15 bytes would make kMaximumSaltLength -
    // saltLength wrap around and put the copy outside the block.
    if (saltLength > kMaximumSaltLength || iv.GetSize() < kCounterBlockLength) {
        FailSizes(saltLength, iv.GetSize());
    }
    uint8_t block[kCounterBlockLength] = {};
    const uint8_t* saltBytes = ContiguousBytes(salt);
    // The block as two big-endian halves: the SSRC lies in bytes 4 to 7, the index in bytes 6 to 13.
    uint64_t high;
    uint64_t low;
    if (saltBytes != nullptr && saltLength == kMaximumSaltLength) {
        // The profiles' salt, loaded straight into the halves (bytes 6 to 13 shifted up for the low
        // one): a copy through the block would stall the load on the two overlapping stores.
        high = LoadBigEndian64(saltBytes);
        // Salt bytes 6 and 7 are shifted out, as high already holds them, and zeros move into
        // bytes 14 and 15, where the block counter starts.
        low = LoadBigEndian64(saltBytes + 6) << 16;
    } else {
        if (saltBytes != nullptr) {
            // A shorter salt is aligned to the end of the 14 bytes, with zeros in front: 12 bytes
            // go to offsets 2 to 13. Bytes 14 and 15 stay zero in either branch.
            std::memcpy(block + kMaximumSaltLength - saltLength, saltBytes, saltLength);
        } else {
            memory::Buffer2ViewAccessor::ReadBytes(salt, block + kMaximumSaltLength - saltLength, 0, saltLength);
        }
        high = LoadBigEndian64(block);
        low = LoadBigEndian64(block + 8);
    }
    // The 32-bit SSRC fills the lower half of this word, which is bytes 4 to 7. The index adds
    // nothing here as long as it stays within 48 bits.
    high ^= (uint64_t{ssrc.GetValue()}) ^ (index >> 48);
    // With ROC 1 and SEQ 2 the index is 0x10002, shifted to 0x100020000: byte 11 is XORed with 1,
    // byte 13 with 2, and the counter bytes remain zero.
    low ^= index << 16;
    if (uint8_t* ivBytes = ContiguousBytes(iv)) {
        StoreBigEndian64(ivBytes, high);
        StoreBigEndian64(ivBytes + 8, low);
        return;
    }
    // The iv is split within its first 16 bytes, so the block is put together locally and then
    // spread over the fragments.
    StoreBigEndian64(block, high);
    StoreBigEndian64(block + 8, low);
    memory::Buffer2ViewAccessor::WriteBytes(iv, 0, block, kCounterBlockLength);
}

memory::Buffer2 RtpPayloadCryptographer::EncryptPacket(const ConstView& payload, const parsing::RtpSsrc& ssrc,
                                                       uint64_t index, const ConstView& key,
                                                       const ConstView& salt) const {
    const int length = CheckedLength(payload);
    const size_t workspace = cipher_->GetWorkspaceLength(length);
    memory::Buffer2 output =
        bufferFactory_->CreateBuffer2ForOverwrite(workspace, bufferFactory_->CalculateBufferCapacity(workspace));
    const size_t written = EncryptPacket(payload, ssrc, index, key, salt, View(counterBlock_), View(output));
    // The workspace can exceed the payload, since it is at least one cipher block: 5 bytes of
    // input get room for 16 or more, and the buffer is cut back to the bytes written.
    output.SetSize(written);
    return output;
}

size_t RtpPayloadCryptographer::EncryptPacket(const ConstView& payload, const parsing::RtpSsrc& ssrc, uint64_t index,
                                              const ConstView& key, const ConstView& salt, const View& iv,
                                              const View& output) const {
    // Checked before CalculateIv, so a payload that is too long throws with the caller's iv
    // untouched.
    const int length = CheckedLength(payload);
    CalculateIv(salt, ssrc, index, iv);
    // CalculateIv fills only the first 16 bytes, so a longer iv is narrowed to them before the
    // cipher sees it.
    const ConstView counterBlock =
        iv.GetSize() == kCounterBlockLength ? ConstView(iv) : ConstView(iv).Slice(0, kCounterBlockLength);
    const size_t written = cipher_->Encrypt(key, counterBlock, length, payload, output);
    CheckWritten(static_cast<size_t>(length), written);
    return written;
}

memory::Buffer2 RtpPayloadCryptographer::DecryptPacket(const ConstView& payload, const parsing::RtpSsrc& ssrc,
                                                       uint64_t index, const ConstView& key,
                                                       const ConstView& salt) const {
    const int length = CheckedLength(payload);
    CalculateIv(salt, ssrc, index, View(counterBlock_));
    return cipher_->Decrypt(key, ConstView(counterBlock_), length, payload);
}

void RtpPayloadCryptographer::DecryptPacketInPlace(const View& payload, const parsing::RtpSsrc& ssrc, uint64_t index,
                                                   const ConstView& key, const ConstView& salt) const {
    const int length = CheckedLength(ConstView(payload));
    CalculateIv(salt, ssrc, index, View(counterBlock_));
    // Input and output are the same view. Encrypt serves both directions because the key stream is
    // XORed in: a second run with the same key, salt, SSRC and index restores the original bytes.
    CheckWritten(static_cast<size_t>(length),
                 cipher_->Encrypt(key, ConstView(counterBlock_), length, ConstView(payload), payload));
}

void RtpPayloadCryptographer::EncryptPacketInPlace(const View& payload, const parsing::RtpSsrc& ssrc, uint64_t index,
                                                   const ConstView& key, const ConstView& salt) const {
    // Counter mode runs the same both ways.
    DecryptPacketInPlace(payload, ssrc, index, key, salt);
}

size_t RtpPayloadCryptographer::GetWorkspaceLength(size_t length) const {
    if (length > INT_MAX) {
        FailLength(length);
    }
    return cipher_->GetWorkspaceLength(static_cast<int>(length));
}

int RtpPayloadCryptographer::CheckedLength(const ConstView& payload) {
    // Compared before the cast, since the cipher takes an int: 2147483648 bytes would otherwise
    // turn into a negative length.
    if (payload.GetSize() > INT_MAX) {
        FailLength(payload.GetSize());
    }
    return static_cast<int>(payload.GetSize());
}

void RtpPayloadCryptographer::CheckWritten(size_t length, size_t written) {
    // WarnWritten is not declared noreturn, unlike the Fail functions, so callers must not count
    // on equal lengths after this call.
    if (written != length) {
        WarnWritten(length, written);
    }
}

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
