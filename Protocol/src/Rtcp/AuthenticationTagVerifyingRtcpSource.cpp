/*
 * Filters incoming SRTCP in a fixed order: tag, index, replay window, sink. The tag check is
 * layered: the payload form checks for a footer, the packet form reads the index from the trailing
 * word, and the innermost form derives the key, computes the tag and compares. Those checks are
 * const and leave the replay state alone; ApplyFilter is the one method that changes it.
 */
#include "Rtcp/AuthenticationTagVerifyingRtcpSource.h"

#include "Common/Memory/Buffer2ViewAccessor.h"
#include "Common/System/Checks.h"
#include "Common/System/InputDropCounter.h"
#include "Protocol/Rtcp/Parsing/RtcpIndex.h"
#include "Rtcp/Parsing/RtcpParsingUtilities.h"
#include "Rtcp/RtcpSessionKeys.h"

#include <openssl/crypto.h>

namespace tavrin {
namespace protocol {
namespace rtcp {

namespace {

// Both counters have file scope, so the counts cover all instances together and not one source.
system::InputDropCounter authenticationDrops("srtcp-auth-failed");
system::InputDropCounter replayDrops("srtcp-replayed");

using View = memory::Buffer2View<const uint8_t*>;
using Label = protocol::crypto::RtpKeyDerivationLabelType;

}  // namespace

AuthenticationTagVerifyingRtcpSource::AuthenticationTagVerifyingRtcpSource(
    std::shared_ptr<const parsing::RtcpEncryptedMessageReader> reader,
    std::shared_ptr<RtcpAuthenticationTagCalculator> calculator,
    std::shared_ptr<const protocol::crypto::SrtpProtectionProfile> profile, std::shared_ptr<rtp::RtpKeychain> keychain,
    std::shared_ptr<const memory::BufferFactory> bufferFactory)
    : reader_(std::move(reader)),
      calculator_(std::move(calculator)),
      profile_(std::move(profile)),
      keychain_(std::move(keychain)),
      bufferFactory_(std::move(bufferFactory)) {}

void AuthenticationTagVerifyingRtcpSource::Print(std::ostream* stream) const {
    *stream << "AuthenticationTagVerifyingRtcpSource[]";
}

void AuthenticationTagVerifyingRtcpSource::ApplyFilter(RtcpPayloadFlow payload, const RtcpPayloadSink& sink) {
    if (payload->GetMediaType() != pipeline::MediaType::kSrtcp) {
        sink(payload);
        return;
    }
    // Has to come before the replay window is touched. Otherwise a forged packet with a high index
    // could move the window and make genuine packets look too old.
    if (!AuthenticatePayload(payload)) {
        TAVRIN_DROP_INPUT(authenticationDrops)
            << "The authentication tag does not match the calculated authentication tag for packet [" << *payload
            << "].";
        return;
    }
    const View packet(payload->GetBuffer2());
    uint32_t word = 0;
    // The result needs no test: the tag check has already done the same read on this packet and
    // fails when it fails.
    TryReadIndexWord(packet, &word);
    // The top bit of the word is SRTCP's encryption flag and is masked off: 0x80000005 gives index
    // 5.
    const uint32_t index = word & parsing::RtcpIndex::kMaximumIndex;
    // The tag check passed, so the packet holds at least the header and the sender's SSRC.
    RtcpReplayWindow& replayWindow = replayWindows_[parsing::RtcpParsingUtilities::ReadUInt32(packet, 4)];
    // The map lookup creates a fresh window for an SSRC seen for the first time.
    if (replayWindow.IsReplayedOrTooOld(index)) {
        TAVRIN_DROP_INPUT(replayDrops) << "SRTCP index [" << index << "] was already received or is too old; packet ["
                                       << *payload << "] dropped.";
        return;
    }
    // Recorded before the sink runs, so a duplicate is refused even if the sink throws.
    replayWindow.Accept(index);
    sink(payload);
}

bool AuthenticationTagVerifyingRtcpSource::AuthenticatePayload(
    const std::shared_ptr<pipeline::Payload>& payload) const {
    TAVRIN_CHECK(payload->GetPayloadInfo().GetRtcpInfo().footerSizeInBytes != 0, "There needs to be a footer.");
    return AuthenticateBuffer(View(payload->GetBuffer2()));
}

bool AuthenticationTagVerifyingRtcpSource::TryReadIndexWord(const View& packet, uint32_t* word) const {
    const size_t tagLength = profile_->RtcpAuthenticationTagLength;
    // The 12 bytes are 8 for the header and sender SSRC plus 4 for the index word. With a 10-byte
    // tag, a 60-byte packet has its word at offset 46 and the shortest accepted packet is 22
    // bytes.
    if (packet.GetSize() < 12 + tagLength) {
        return false;
    }
    *word = parsing::RtcpParsingUtilities::ReadUInt32(packet, packet.GetSize() - tagLength - 4);
    return true;
}

bool AuthenticationTagVerifyingRtcpSource::AuthenticateBuffer(const View& packet) const {
    uint32_t word = 0;
    if (!TryReadIndexWord(packet, &word)) {
        TAVRIN_DROP_DETAIL() << "Unable to read a header and ssrc from buffer while authenticating.";
        return false;
    }
    return AuthenticateBuffer(packet, word & parsing::RtcpIndex::kMaximumIndex);
}

bool AuthenticationTagVerifyingRtcpSource::AuthenticateBuffer(const View& packet, uint32_t index) const {
    const size_t tagLength = profile_->RtcpAuthenticationTagLength;
    // A profile without a separate SRTCP tag leaves nothing to compare at this stage.
    if (tagLength == 0) {
        return true;
    }
    // Keeps the tag within the two stack arrays below. The size is tested again because callers
    // can enter here directly with an index of their own.
    if (tagLength > RtcpAuthenticationTagCalculator::kOutputLength || packet.GetSize() < 12 + tagLength) {
        TAVRIN_DROP_DETAIL() << "A packet of [" << packet.GetSize() << "] bytes cannot carry an authentication tag of ["
                             << tagLength << "] bytes";
        return false;
    }
    const memory::Buffer2& key = RtcpSessionKeys::GetKey(*keychain_, Label::SrtcpMessageAuthentication, index);
    uint8_t computed[RtcpAuthenticationTagCalculator::kOutputLength];
    // The tag covers everything in front of it, including the index word: 50 bytes of a 60-byte
    // packet with a 10-byte tag.
    calculator_->CalculateAuthenticationTag(packet.Slice(0, packet.GetSize() - tagLength), View(key), computed);
    std::shared_ptr<parsing::RtcpAuthenticationTag> tag;
    if (!reader_->TryBuildAuthenticationTag(packet, *profile_, &tag) || tag == nullptr) {
        return false;
    }
    uint8_t received[RtcpAuthenticationTagCalculator::kOutputLength];
    memory::Buffer2ViewAccessor::ReadBytes(View(tag->tag), received, 0, tagLength);
    // Only the first tagLength bytes of received are filled, so the comparison must not be widened
    // to the whole array.
    return CRYPTO_memcmp(computed, received, tagLength) == 0;
}

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
