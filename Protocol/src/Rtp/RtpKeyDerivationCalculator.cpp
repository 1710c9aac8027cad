/*
 * Derives one SRTP or SRTCP session key or salt by running the cipher over zeros, so that the
 * output is the bare keystream. OutputLength picks the length from the profile by label, the
 * master salt and the label form the start block, and the master key is the cipher key. Labels
 * change just one byte of that block, which is what sets the outputs of one master key apart.
 * Nothing is cached, so a repeated call does the whole derivation again.
 */
#include "Rtp/RtpKeyDerivationCalculator.h"

#include "Common/Memory/Buffer2View.h"
#include "Common/Memory/Buffer2ViewAccessor.h"
#include "Common/System/Checks.h"
#include "Crypto/SecretBuffer.h"

#include <openssl/crypto.h>

#include <array>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace {

using protocol::crypto::RtpKeyDerivationLabelType;
using ConstView = memory::Buffer2View<const uint8_t*>;

constexpr size_t kCounterBlockLength = 16;
constexpr size_t kKeyIdLength = 8;
// The largest salt that leaves the block counter its two bytes.
constexpr size_t kMaximumSaltLength = kCounterBlockLength - 2;
// key_id = label || r, as 8 bytes: a zero byte, the label, and r, which is 0 at rate 0.
constexpr size_t kLabelByteInKeyId = 1;

// Has no default case; a label value outside the enumerators falls through to the failure below
// the switch.
size_t OutputLength(RtpKeyDerivationLabelType label, const protocol::crypto::SrtpProtectionProfile& profile) {
    switch (label) {
        case RtpKeyDerivationLabelType::SrtpEncryption:
        case RtpKeyDerivationLabelType::SrtcpEncryption:
            return profile.CipherKeyLength;
        case RtpKeyDerivationLabelType::SrtpMessageAuthentication:
        case RtpKeyDerivationLabelType::SrtcpMessageAuthentication:
            return profile.AuthenticationKeyLength;
        case RtpKeyDerivationLabelType::SrtpSalting:
        case RtpKeyDerivationLabelType::SrtcpSalting:
            return profile.CipherSaltLength;
    }
    TAVRIN_FAIL("Unsupported protection profile [" << label << "]");
}

}  // namespace

RtpKeyDerivationCalculator::RtpKeyDerivationCalculator(std::shared_ptr<const memory::BufferFactory> bufferFactory,
                                                       std::shared_ptr<tavrin::crypto::ICipher> cipher)
    : bufferFactory_(std::move(bufferFactory)), cipher_(std::move(cipher)) {}

memory::Buffer2 RtpKeyDerivationCalculator::DeriveKey(
    RtpKeyDerivationLabelType label, uint64_t /*packetIndex*/,
    const std::shared_ptr<const protocol::crypto::SrtpCryptoKey>& masterKey,
    const std::shared_ptr<const protocol::crypto::SrtpProtectionProfile>& profile) const {
    const size_t length = OutputLength(label, *profile);
    const size_t saltLength = profile->CipherSaltLength;
    const memory::Buffer2& masterSalt = masterKey->GetMasterSalt();
    // The lower bound keeps the subtraction in the label's index below from wrapping, and the
    // upper one keeps the salt inside the 16-byte block.
    TAVRIN_CHECK(
        saltLength >= kKeyIdLength && saltLength <= kMaximumSaltLength && masterSalt.GetTotalSize() == saltLength,
        "Master salt of [" << masterSalt.GetTotalSize() << "] bytes does not fit a profile salt of [" << saltLength
                           << "] bytes");

    // IV = (key_id XOR master_salt) * 2^16, key_id aligned to the salt's last byte.
    memory::Buffer2 counterBlock = protocol::crypto::SecretBuffer::Create(kCounterBlockLength);
    uint8_t* iv = counterBlock.GetFragment(0).GetBytes();
    // With a 14-byte salt, bytes 14 and 15 are not written here; they stay as Create left them and
    // must be zero for the counter to start at 0.
    memory::Buffer2ViewAccessor::ReadBytes(ConstView(masterSalt), iv, 0, saltLength);
    // For a 14-byte salt this is iv[14 - 8 + 1] = iv[7]. The other bytes of key_id are zero and
    // change nothing under XOR.
    iv[saltLength - kKeyIdLength + kLabelByteInKeyId] ^= static_cast<uint8_t>(label);

    const size_t workspace = cipher_->GetWorkspaceLength(static_cast<int>(length));
    const memory::Buffer2 zeros =
        bufferFactory_->CreateBuffer2(length, bufferFactory_->CalculateBufferCapacity(length));
    // Sized by the cipher's workspace, which may exceed the key; SetSize below cuts it to length.
    memory::Buffer2 key = protocol::crypto::SecretBuffer::Create(workspace);
    cipher_->Encrypt(ConstView(masterKey->GetMasterKey()), ConstView(counterBlock), static_cast<int>(length),
                     ConstView(zeros), memory::Buffer2View<uint8_t*>(key));
    key.SetSize(length);
    return key;
}

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
