#include "Rtp/PayloadTimeStampFromRtpTimeStampFilter.h"

#include "Common/System/Checks.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadRewriter.h"

#include <cmath>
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
    const double microseconds =
        std::round(static_cast<double>(payload->GetRtpTimeStamp()) * 1000000.0 / static_cast<double>(clockRate_));
    // Media time is signed 64-bit: a result beyond it is held at its largest value, never wrapped.
    constexpr double kLimit = 9223372036854775807.0;
    const int64_t value =
        microseconds >= kLimit ? std::numeric_limits<int64_t>::max() : static_cast<int64_t>(microseconds);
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
