/*
 * Checks that an RTCP payload's sequence number can serve as the next SRTCP index, encrypts under
 * it through RtcpCipherStage and sends on a rebuilt SRTCP payload. Other media types pass
 * unchanged and do not touch the index state. That state has no lock, so calls must come one at a
 * time.
 */
#include "Rtcp/EncryptingRtcpDestination.h"

#include "Common/System/Checks.h"
#include "Pipeline/PayloadBuilder.h"
#include "Protocol/Rtcp/Parsing/RtcpIndex.h"
#include "Rtcp/RtcpCipherStage.h"

namespace tavrin {
namespace protocol {
namespace rtcp {

EncryptingRtcpDestination::EncryptingRtcpDestination(std::shared_ptr<const memory::BufferFactory> bufferFactory,
                                                     std::shared_ptr<rtp::RtpPayloadCryptographer> cryptographer,
                                                     std::shared_ptr<rtp::RtpKeychain> keychain)
    : bufferFactory_(std::move(bufferFactory)),
      cryptographer_(std::move(cryptographer)),
      keychain_(std::move(keychain)) {}

void EncryptingRtcpDestination::Print(std::ostream* stream) const {
    *stream << "EncryptingRtcpDestination[]";
}

void EncryptingRtcpDestination::ApplyFilter(RtcpPayloadFlow payload, const RtcpPayloadSink& sink) {
    if (payload->GetMediaType() != pipeline::MediaType::kRtcp) {
        sink(payload);
        return;
    }
    const uint64_t index = payload->GetSequenceNumber();
    // Gaps are allowed: after index 7, both 8 and 12 pass, while 7 and 6 are dropped.
    // hasEncrypted_ lets the first payload use index 0, which would otherwise fail against the
    // initial lastIndex_ of 0.
    if (index > parsing::RtcpIndex::kMaximumIndex || (hasEncrypted_ && index <= lastIndex_)) {
        TAVRIN_DEBUG_ASSERT(false, "SRTCP index [" << index << "] is above [" << parsing::RtcpIndex::kMaximumIndex
                                                   << "] or not above the last one encrypted [" << lastIndex_
                                                   << "]; packet dropped.");
        return;
    }
    memory::Buffer2 data =
        RtcpCipherStage::Transform(*bufferFactory_, *cryptographer_, *keychain_, *payload, index, true, true);
    // Recorded before the sink runs, so the index counts as used even if a later stage fails to
    // send the packet.
    hasEncrypted_ = true;
    lastIndex_ = index;
    auto info = payload->GetPayloadInfo().GetRtcpInfo();
    info.footerSizeInBytes = 0;
    pipeline::PayloadBuilder builder(payload);
    builder.WithMediaData(std::move(data))
        .WithMediaType(pipeline::MediaType::kSrtcp)
        .WithPayloadInfo(pipeline::PayloadInfo(info, pipeline::MediaType::kSrtcp));
    sink(builder.BuildPayloadWithMoving());
}

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
