/*
 * Turns RTP packets into SRTP one at a time: the sequence number becomes a packet index, the
 * payload is encrypted under that index, and a tag over header and ciphertext goes at the end. The
 * counter and the keychain carry state between calls, so the order in which packets are passed in
 * decides the index and the keys each one gets.
 */
#include "ProtocolTest/SrtpTestSender.h"

#include "Common/Logging/Logger.h"
#include "Common/Memory/Buffer2ViewAccessor.h"
#include "ProtocolTest/RtpTestPacket.h"
#include "ProtocolTest/SrtpTestKeys.h"
#include "Rtp/RtpAuthenticationTagCalculatorFactory.h"
#include "Rtp/RtpKeyDerivationCalculatorFactory.h"
#include "Rtp/RtpPayloadCryptographerFactory.h"

#include <algorithm>

namespace tavrin {
namespace protocol {
namespace test {
namespace {

using ConstView = memory::Buffer2View<const uint8_t*>;
using View = memory::Buffer2View<uint8_t*>;
using Label = rtp::RtpKeychain::Label;

}  // namespace

// The count is widened before the shift, since a 32-bit shift would lose its upper half. A start
// count of 1 gives the keychain the start index 65536.
SrtpTestSender::SrtpTestSender(const std::shared_ptr<const protocol::crypto::SrtpProtectionProfile>& profile,
                               const std::shared_ptr<const protocol::crypto::SrtpCryptoKey>& key,
                               uint32_t rolloverCount)
    : bufferFactory_(std::make_shared<memory::BufferFactory>()),
      profile_(profile),
      rolloverCounter_(std::make_shared<rtp::RtpRolloverCounter>(rolloverCount)),
      keychain_(std::make_shared<rtp::RtpKeychain>(
          rtp::RtpKeyDerivationCalculatorFactory(bufferFactory_).CreateRtpKeyDerivationCalculator(profile), profile,
          key, rtp::RtpKeychain::kSupportedRtpKeyLabels, static_cast<uint64_t>(rolloverCount) << 16,
          std::make_shared<logging::Logger>("SrtpTestSender", boost::none, false))),
      cryptographer_(rtp::RtpPayloadCryptographerFactory(bufferFactory_).CreateRtpPayloadCryptographer(profile)),
      tagCalculator_(
          rtp::RtpAuthenticationTagCalculatorFactory(bufferFactory_).CreateRtpAuthenticationTagCalculator()) {}

std::vector<uint8_t> SrtpTestSender::Protect(const std::vector<uint8_t>& rtp) {
    const uint16_t sequenceNumber = RtpTestPacket::SequenceNumber(rtp);
    const size_t headerLength = RtpTestPacket::HeaderLength(rtp);
    const size_t payloadLength = rtp.size() - headerLength;
    const size_t tagLength = profile_->AuthenticationTagLength;

    // The index under the estimated ROC; a repeated sequence number keeps the index it had.
    const int16_t offset = rolloverCounter_->EstimateRolloverOffset(sequenceNumber);
    // The offset is relative to the count before the update, so the index has to be worked out
    // first. With the count at 0, a sequence number of 0 after 65535 has offset 1 and index 65536.
    const uint64_t index = rolloverCounter_->CalculatePacketIndex(sequenceNumber, offset);
    rolloverCounter_->TryUpdateSequenceNumber(sequenceNumber, offset);
    // New keys are requested only when the index enters a later batch than the current one, and
    // before any key is fetched below. With a shift of 16, index 65536 would be batch 1.
    if (keychain_->GetCurrentBatchIndex() < (index >> keychain_->GetBatchShiftAmount())) {
        keychain_->RequestNewKeys(index);
    }

    const memory::Buffer2 input = BufferOf(rtp);
    // The cryptographer gets room for at least one counter block, even for a shorter payload. The
    // spare bytes are neither covered by the tag nor sent.
    const size_t workspace = std::max<size_t>(payloadLength, rtp::RtpPayloadCryptographer::kCounterBlockLength);
    // Equal sizes keep the output in one fragment, which the copy from fragment 0 below depends
    // on.
    memory::Buffer2 output =
        bufferFactory_->CreateBuffer2(headerLength + workspace + tagLength, headerLength + workspace + tagLength);
    const memory::Buffer2 iv = bufferFactory_->CreateBuffer2(16, 16);
    // The header must be in place before the tag is calculated, because the tag covers it.
    memory::Buffer2ViewAccessor::WriteBytes(View(output), 0, rtp.data(), headerLength);
    cryptographer_->EncryptPacket(ConstView(input, headerLength, payloadLength),
                                  rtp::parsing::RtpSsrc(RtpTestPacket::Ssrc(rtp)), index,
                                  ConstView(keychain_->GetCryptoKeyWithSequenceNumber(Label::SrtpEncryption, index)),
                                  ConstView(keychain_->GetCryptoKeyWithSequenceNumber(Label::SrtpSalting, index)),
                                  View(iv), View(output, headerLength, workspace));
    uint8_t tag[rtp::RtpAuthenticationTagCalculator::kOutputLength];
    // The counter may have moved since the estimate, so the offset is taken again from its present
    // count. Index 65536 with the count now 1 gives 0; a late packet with index 65535 gives 0 - 1
    // = -1.
    const auto tagOffset = static_cast<short>(static_cast<int64_t>(index >> 16) - rolloverCounter_->GetRolloverCount());
    tagCalculator_->CalculateAuthenticationTag(
        ConstView(output, 0, headerLength + payloadLength),
        ConstView(keychain_->GetCryptoKeyWithSequenceNumber(Label::SrtpMessageAuthentication, index)), rolloverCounter_,
        tagOffset, tag);

    const uint8_t* bytes = output.GetFragment(0).GetBytes();
    std::vector<uint8_t> srtp(bytes, bytes + headerLength + payloadLength);
    // The calculator fills the whole tag array, but only the first tagLength bytes go out, as the
    // profile asks.
    srtp.insert(srtp.end(), tag, tag + tagLength);
    return srtp;
}

}  // namespace test
}  // namespace protocol
}  // namespace tavrin
