#include "Protocol/Rtp/PayloadTimeStampFromRtpTimeStampFilter.h"

#include "Common/System/Checks.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadRewriter.h"
#include "Rtp/RoundToUnsigned.h"

#include <limits>

namespace tavrin {
namespace protocol {
namespace rtp {

PayloadTimeStampFromRtpTimeStampFilter::PayloadTimeStampFromRtpTimeStampFilter(
    uint32_t clockRate, std::shared_ptr<const pipeline::PayloadFactory> payloadFactory)
    : clockRate_(clockRate), payloadFactory_(std::move(payloadFactory)) {
    TAVRIN_CHECK(clockRate_ != 0, "A clock rate of 0 cannot convert RTP time stamps");
}

void PayloadTimeStampFromRtpTimeStampFilter::Print(std::ostream* stream) const {
    *stream << "PayloadTimeStampFromRtpTimeStampFilter[]";
}

void PayloadTimeStampFromRtpTimeStampFilter::ApplyFilter(
    const std::shared_ptr<pipeline::Payload>& payload,
    const pipeline::MediaSinkHandler2<const std::shared_ptr<pipeline::Payload>&>& sink) {
    const uint64_t microseconds =
        RoundToUnsigned(static_cast<double>(payload->GetRtpTimeStamp()) * 1000000.0 / static_cast<double>(clockRate_));
    // Media time is signed 64-bit: a result beyond it is held at its largest value, never wrapped.
    const int64_t value = microseconds > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())
                              ? std::numeric_limits<int64_t>::max()
                              : static_cast<int64_t>(microseconds);
    if (pipeline::PayloadRewriter::CanRewrite(payload)) {
        pipeline::PayloadRewriter(payload).WithTimeStamp(pipeline::Payload::TimeStamp(value));
        sink(payload);
        return;
    }
    pipeline::PayloadBuilder builder(payload);
    builder.WithTimeStamp(pipeline::Payload::TimeStamp(value));
    sink(builder.BuildPayloadWithMoving());
}

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
