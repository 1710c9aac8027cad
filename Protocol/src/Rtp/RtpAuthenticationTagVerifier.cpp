/*
 * Decides whether a received SRTP packet carries the right authentication tag and, if so, offers
 * its sequence number to the rollover counter. AuthenticateBuffer only adapts its arguments for
 * AuthenticatePacket, which estimates the packet index, computes and compares the tag, and updates
 * the counter last. Though both methods are const, they change the counter and the keychain they
 * work with.
 */
#include "Rtp/RtpAuthenticationTagVerifier.h"

#include "Common/Memory/Buffer2ViewAccessor.h"

#include <openssl/crypto.h>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace {

using ConstView = memory::Buffer2View<const uint8_t*>;

}  // namespace

RtpAuthenticationTagVerifier::RtpAuthenticationTagVerifier(
    std::shared_ptr<RtpRolloverCounter> rolloverCounter,
    std::shared_ptr<const RtpAuthenticationTagCalculator> tagCalculator,
    std::shared_ptr<const memory::BufferFactory> bufferFactory)
    : rolloverCounter_(std::move(rolloverCounter)),
      tagCalculator_(std::move(tagCalculator)),
      bufferFactory_(std::move(bufferFactory)) {}

bool RtpAuthenticationTagVerifier::AuthenticateBuffer(const std::shared_ptr<const IRtpHeader>& header,
                                                      const std::shared_ptr<const memory::IBuffer>& buffer,
                                                      const std::shared_ptr<RtpKeychain>& keychain) const {
    // Shares the packet's blocks; no byte is copied.
    const memory::Buffer2 packet = buffer->AsBuffer2(bufferFactory_, false);
    return AuthenticatePacket(header->GetSequenceNumber(), ConstView(packet), *keychain);
}

bool RtpAuthenticationTagVerifier::AuthenticatePacket(uint16_t sequenceNumber, const ConstView& packet,
                                                      RtpKeychain& keychain) const {
    keychain.EnsureCalculatorIsInitialized();
    const auto& profile = keychain.GetProtectionProfile();
    if (profile == nullptr) {
        return false;
    }
    const int16_t offset = rolloverCounter_->EstimateRolloverOffset(sequenceNumber);
    // By the RFC's rule the index is ROC * 65536 + sequence number. With ROC 1 and a highest
    // sequence number of 65535, packet 0 is taken to be in ROC 2: offset 1, index 131072.
    const uint64_t index = rolloverCounter_->CalculatePacketIndex(sequenceNumber, offset);
    const size_t tagLength = profile->AuthenticationTagLength;
    // An index outside the master key's lifetime has no key, a packet shorter than its tag no tag, and a
    // profile without a tag authenticates nothing: none of them is taken.
    if ((index >> keychain.GetBatchShiftAmount()) != keychain.GetCurrentBatchIndex() || tagLength == 0 ||
        tagLength > RtpAuthenticationTagCalculator::kOutputLength || packet.GetSize() < tagLength) {
        return false;
    }
    // Cannot wrap, as shorter packets were refused above. A packet of 1210 bytes with a 10-byte
    // tag has 1200 authenticated bytes, and its tag starts at offset 1200.
    const size_t portionLength = packet.GetSize() - tagLength;
    uint8_t computed[RtpAuthenticationTagCalculator::kOutputLength];
    tagCalculator_->CalculateAuthenticationTag(
        packet.Slice(0, portionLength),
        ConstView(keychain.GetCryptoKeyWithSequenceNumber(RtpKeychain::Label::SrtpMessageAuthentication, index)),
        rolloverCounter_->GetRolloverCount() + static_cast<uint32_t>(offset), computed);
    uint8_t received[RtpAuthenticationTagCalculator::kOutputLength];
    memory::Buffer2ViewAccessor::ReadBytes(packet, received, portionLength, tagLength);
    if (CRYPTO_memcmp(computed, received, tagLength) != 0) {
        return false;
    }
    // A matching tag is not enough: the counter can still refuse the index, for instance as a
    // replay, and the packet then fails. Updating only here keeps a packet with a wrong tag from
    // moving the counter.
    return rolloverCounter_->TryUpdateSequenceNumber(sequenceNumber, offset);
}

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
