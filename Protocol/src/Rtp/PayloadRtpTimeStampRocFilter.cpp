/*
 * Replaces the RTP time stamp of RTP and SRTP payloads by the value a rollover counter derives
 * from it. The counter carries state from one payload to the next, so the result depends on the
 * order in which payloads arrive. Other payloads, and null, reach the sink without touching it.
 */
#include "Rtp/PayloadRtpTimeStampRocFilter.h"

#include "Common/System/Checks.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadRewriter.h"
#include "Rtp/RtpAssemblyLineUtilities.h"

#include <limits>

namespace tavrin {
namespace protocol {
namespace rtp {

PayloadRtpTimeStampRocFilter::PayloadRtpTimeStampRocFilter(
    std::shared_ptr<const pipeline::PayloadFactory> payloadFactory,
    std::shared_ptr<math::RolloverCounter<uint32_t>> rolloverCounter)
    : payloadFactory_(std::move(payloadFactory)), rolloverCounter_(std::move(rolloverCounter)) {}

void PayloadRtpTimeStampRocFilter::Print(std::ostream* stream) const {
    *stream << "PayloadRtpTimeStampRocFilter[]";
}

void PayloadRtpTimeStampRocFilter::ApplyFilter(
    const std::shared_ptr<pipeline::Payload>& payload,
    const pipeline::MediaSinkHandler2<const std::shared_ptr<pipeline::Payload>&>& sink) {
    // Control payloads carry no RTP time stamp and must not move the counter.
    if (payload == nullptr || !RtpAssemblyLineUtilities::IsRtpOrSrtp(payload->GetMediaType())) {
        sink(payload);
        return;
    }
    const uint64_t timeStamp = payload->GetRtpTimeStamp();
    // The check stands before the counter, so a dropped payload leaves the counter's state alone
    // and the narrowing cast below loses no bits.
    if (timeStamp > std::numeric_limits<uint32_t>::max()) {
        TAVRIN_DEBUG_ASSERT(false,
                            "Incoming RTP timestamp must be no more than 32 bits. Found invalid timestamp in payload ["
                                << *payload << "]");
        return;
    }
    // Next is called once for a payload, before the choice between rewriting and rebuilding, so
    // both ways carry the same value.
    const uint64_t extended = rolloverCounter_->Next(static_cast<uint32_t>(timeStamp));
    if (pipeline::PayloadRewriter::CanRewrite(payload)) {
        pipeline::PayloadRewriter(payload).WithRtpTimeStamp(extended);
        sink(payload);
        return;
    }
    pipeline::PayloadBuilder builder(payload);
    builder.WithRtpTimeStamp(extended);
    sink(builder.BuildPayloadWithMoving());
}

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
