/*
 * Replaces the sequence number of RTP and SRTP payloads by the value a rollover counter derives
 * from it. The counter is held through a shared pointer and keeps its state between calls, so
 * another holder that advances it also affects the numbers given here.
 */
#include "Rtp/PayloadSequenceNumberRocFilter.h"

#include "Common/System/Checks.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadRewriter.h"
#include "Rtp/RtpAssemblyLineUtilities.h"

#include <limits>

namespace tavrin {
namespace protocol {
namespace rtp {

PayloadSequenceNumberRocFilter::PayloadSequenceNumberRocFilter(
    std::shared_ptr<const pipeline::PayloadFactory> payloadFactory,
    std::shared_ptr<math::RolloverCounter<uint16_t>> rolloverCounter)
    : payloadFactory_(std::move(payloadFactory)), rolloverCounter_(std::move(rolloverCounter)) {}

void PayloadSequenceNumberRocFilter::Print(std::ostream* stream) const {
    *stream << "PayloadSequenceNumberRocFilter[]";
}

void PayloadSequenceNumberRocFilter::ApplyFilter(
    const std::shared_ptr<pipeline::Payload>& payload,
    const pipeline::MediaSinkHandler2<const std::shared_ptr<pipeline::Payload>&>& sink) {
    // Control payloads carry no RTP sequence number and must not move the counter.
    if (payload == nullptr || !RtpAssemblyLineUtilities::IsRtpOrSrtp(payload->GetMediaType())) {
        sink(payload);
        return;
    }
    // A number that is already extended past 16 bits, such as 65546, fails this check and its
    // payload goes no further, so a payload should pass this filter once. The counter has not been
    // moved at that point.
    const uint64_t sequenceNumber = payload->GetSequenceNumber();
    if (sequenceNumber > std::numeric_limits<uint16_t>::max()) {
        TAVRIN_DEBUG_ASSERT(false,
                            "Sequence number must be no more than 16 bits; dropped payload [" << *payload << "]");
        return;
    }
    const uint64_t extended = rolloverCounter_->Next(static_cast<uint32_t>(sequenceNumber));
    // A payload that may be rewritten goes on as the same object; otherwise the sink receives a
    // new one built from it with the extended number.
    if (pipeline::PayloadRewriter::CanRewrite(payload)) {
        pipeline::PayloadRewriter(payload).WithSequenceNumber(extended);
        sink(payload);
        return;
    }
    pipeline::PayloadBuilder builder(payload);
    builder.WithSequenceNumber(extended);
    sink(builder.BuildPayloadWithMoving());
}

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
