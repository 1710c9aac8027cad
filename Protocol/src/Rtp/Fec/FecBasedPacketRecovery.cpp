/*
 * Rebuilds a lost packet by letting the cache builder combine the FEC message with the media that
 * did arrive, then laying the recovered fields over a copy of the FEC payload.
 */
#include "Rtp/Fec/FecBasedPacketRecovery.h"

#include "Pipeline/PayloadBuilder.h"

namespace tavrin {
namespace protocol {
namespace rtp {
namespace fec {

bool FecBasedPacketRecovery::TryRecoverMissingPayload(const FecPayloadWithAssociatePayloads& entry,
                                                      uint64_t missingSequenceNumber,
                                                      std::shared_ptr<pipeline::Payload>* recoveredPayload) const {
    const std::shared_ptr<pipeline::Payload>& fecPayload = entry.GetFecPayload();
    PayloadRecoveryCache cache;
    // On failure the method returns before writing to recoveredPayload, so the caller's pointer
    // keeps its value.
    if (!cacheBuilder_->TryBuildPayloadRecoveryCache(entry.GetFecMessage(),
                                                     fecPayload->GetPayloadIdentifier().GetValue(),
                                                     entry.GetAssociatePayloads(), &cache)) {
        return false;
    }
    const HeaderRecoveryBitStream& bits = cache.headerRecoveryBitStream;
    // A copy, so the FEC payload's own info is not altered while three of its fields are replaced.
    pipeline::rtp::RtpPayloadInfo info = fecPayload->GetPayloadInfo().GetRtpInfo();
    info.type = bits.GetPayloadType();
    info.padding = bits.GetPadding();
    info.contributingSrcCount = bits.GetCsrcCount();
    pipeline::PayloadBuilder builder;
    // Moves only the media data out of the cache; bits refers to a different member and remains
    // usable below. The sequence number comes from the caller, not from the recovered bits.
    builder.WithPayload(fecPayload, std::move(cache.recoveredData))
        .WithPayloadInfo(pipeline::PayloadInfo(info, fecPayload->GetPayloadInfo().GetMediaType()))
        .WithSequenceNumber(missingSequenceNumber)
        .WithMarker(bits.GetMarker() ? pipeline::MediaMarker::kLastPacketInFrame : pipeline::MediaMarker::kNone)
        .WithRtpTimeStamp(bits.timestamp);
    *recoveredPayload = builder.BuildPayloadWithMoving();
    return true;
}

}  // namespace fec
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
