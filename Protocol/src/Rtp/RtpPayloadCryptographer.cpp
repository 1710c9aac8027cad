#include "Rtp/RtpPayloadCryptographer.h"

#include "Common/Memory/Buffer2ViewAccessor.h"
#include "Common/System/Checks.h"
#include "Crypto/SecretBuffer.h"

#include <climits>
#include <cstring>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace {

using ConstView = memory::Buffer2View<const uint8_t*>;
using View = memory::Buffer2View<uint8_t*>;

constexpr size_t kSsrcOffset = 4;
constexpr size_t kIndexOffset = 6;

}  // namespace

RtpPayloadCryptographer::RtpPayloadCryptographer(std::shared_ptr<const memory::BufferFactory> bufferFactory,
                                                 std::shared_ptr<tavrin::crypto::ICipher> cipher)
    : bufferFactory_(std::move(bufferFactory)),
      cipher_(std::move(cipher)),
      counterBlock_(protocol::crypto::SecretBuffer::Create(kCounterBlockLength)) {}

void RtpPayloadCryptographer::CalculateIv(const ConstView& salt, const parsing::RtpSsrc& ssrc, uint64_t index,
                                          const View& iv) const {
    const size_t saltLength = salt.GetSize();
    TAVRIN_CHECK(saltLength <= kMaximumSaltLength,
                 "Salt of [" << saltLength << "] bytes is longer than [" << kMaximumSaltLength << "]");
    TAVRIN_CHECK(iv.GetSize() >= kCounterBlockLength,
                 "Counter block needs [" << kCounterBlockLength << "] bytes, got [" << iv.GetSize() << "]");
    uint8_t block[kCounterBlockLength] = {};
    memory::Buffer2ViewAccessor::ReadBytes(salt, block + kMaximumSaltLength - saltLength, 0, saltLength);
    const uint32_t ssrcValue = ssrc.GetValue();
    for (size_t byte = 0; byte < 4; ++byte) {
        block[kSsrcOffset + byte] ^= static_cast<uint8_t>(ssrcValue >> (8 * (3 - byte)));
    }
    for (size_t byte = 0; byte < 8; ++byte) {
        block[kIndexOffset + byte] ^= static_cast<uint8_t>(index >> (8 * (7 - byte)));
    }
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
    output.SetSize(written);
    return output;
}

size_t RtpPayloadCryptographer::EncryptPacket(const ConstView& payload, const parsing::RtpSsrc& ssrc, uint64_t index,
                                              const ConstView& key, const ConstView& salt, const View& iv,
                                              const View& output) const {
    const int length = CheckedLength(payload);
    CalculateIv(salt, ssrc, index, iv);
    const size_t written = cipher_->Encrypt(key, ConstView(iv).Slice(0, kCounterBlockLength), length, payload, output);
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

int RtpPayloadCryptographer::CheckedLength(const ConstView& payload) {
    TAVRIN_CHECK(payload.GetSize() <= INT_MAX, "Payload of [" << payload.GetSize() << "] bytes is too long");
    return static_cast<int>(payload.GetSize());
}

void RtpPayloadCryptographer::CheckWritten(size_t length, size_t written) {
    TAVRIN_DEBUG_ASSERT(written == length,
                        "Equal lengths of input ["
                            << length << "] and encrypted [" << written
                            << "] data were originally hard-coded here. Differences may have side effects");
}

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
