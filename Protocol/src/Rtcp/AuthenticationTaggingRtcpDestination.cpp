/*
 * Computes the SRTCP authentication tag over an outgoing packet and passes on a new payload made
 * of the packet followed by the tag. The profile sets the tag length, and the keychain supplies
 * the key for the payload's sequence number.
 */
#include "Rtcp/AuthenticationTaggingRtcpDestination.h"

#include "Common/System/Checks.h"
#include "Pipeline/PayloadBuilder.h"
#include "Rtcp/RtcpSessionKeys.h"

#include <cstring>

namespace tavrin {
namespace protocol {
namespace rtcp {

namespace {

using View = memory::Buffer2View<const uint8_t*>;
using Label = protocol::crypto::RtpKeyDerivationLabelType;

}  // namespace

AuthenticationTaggingRtcpDestination::AuthenticationTaggingRtcpDestination(
    std::shared_ptr<const memory::BufferFactory> bufferFactory,
    std::shared_ptr<RtcpAuthenticationTagCalculator> calculator,
    std::shared_ptr<const protocol::crypto::SrtpProtectionProfile> profile, std::shared_ptr<rtp::RtpKeychain> keychain)
    : bufferFactory_(std::move(bufferFactory)),
      calculator_(std::move(calculator)),
      profile_(std::move(profile)),
      keychain_(std::move(keychain)) {}

void AuthenticationTaggingRtcpDestination::Print(std::ostream* stream) const {
    *stream << "AuthenticationTaggingRtcpDestination[]";
}

void AuthenticationTaggingRtcpDestination::ApplyFilter(RtcpPayloadFlow payload, const RtcpPayloadSink& sink) {
    const auto type = payload->GetMediaType();
    const size_t tagLength = profile_->RtcpAuthenticationTagLength;
    // Plain RTCP is tagged as well as SRTCP. Other media types, and profiles with a tag length of
    // zero, go through unchanged.
    if ((type != pipeline::MediaType::kRtcp && type != pipeline::MediaType::kSrtcp) || tagLength == 0) {
        sink(payload);
        return;
    }
    // The copy below takes tagLength bytes out of an array of kOutputLength, so a longer tag would
    // read past its end.
    TAVRIN_CHECK(tagLength <= RtcpAuthenticationTagCalculator::kOutputLength,
                 "The authentication tag length [" << tagLength << "] is above ["
                                                   << RtcpAuthenticationTagCalculator::kOutputLength << "]");
    const memory::Buffer2& data = payload->GetBuffer2();
    // The sequence number serves as the SRTCP index. It has to agree with the index word in the
    // packet, because the receiving side picks its key from that word.
    const memory::Buffer2& key =
        RtcpSessionKeys::GetKey(*keychain_, Label::SrtcpMessageAuthentication, payload->GetSequenceNumber());
    uint8_t computed[RtcpAuthenticationTagCalculator::kOutputLength];
    calculator_->CalculateAuthenticationTag(View(data), View(key), computed);
    memory::Buffer2 tag =
        bufferFactory_->CreateBuffer2ForOverwrite(tagLength, bufferFactory_->CalculateBufferCapacity(tagLength));
    // Keeps the leading tagLength bytes of the full output, which is how SRTP shortens an HMAC.
    // The copy expects the new buffer to hold them in its first fragment.
    std::memcpy(tag.GetFragment(0).GetBytes(), computed, tagLength);
    auto info = payload->GetPayloadInfo().GetRtcpInfo();
    // Adds to the footer that earlier stages recorded: 4 bytes for an index word become 14 with a
    // 10-byte tag.
    info.footerSizeInBytes += static_cast<uint32_t>(tagLength);
    pipeline::PayloadBuilder builder(payload);
    builder.WithMediaData(bufferFactory_->CreateBuffer2(data, tag)).WithPayloadInfo(pipeline::PayloadInfo(info, type));
    sink(builder.BuildPayloadWithMoving());
}

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
