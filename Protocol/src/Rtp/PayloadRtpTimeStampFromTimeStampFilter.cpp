/*
 * Gives media payloads an RTP time stamp computed from their media time and the clock rate of
 * their media protocol, or the default rate if the protocol has none. Control payloads go to the
 * sink as they are. Others are changed in place where that is allowed and otherwise rebuilt, so
 * the sink is called once for a payload either way.
 */
#include "Protocol/Rtp/PayloadRtpTimeStampFromTimeStampFilter.h"

#include "Common/Logging/LogStatement.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadRewriter.h"
#include "Pipeline/RoundToCount.h"

#include <chrono>

namespace tavrin {
namespace protocol {
namespace rtp {

PayloadRtpTimeStampFromTimeStampFilter::PayloadRtpTimeStampFromTimeStampFilter(
    uint32_t defaultClockRate, ClockRates clockRates, std::shared_ptr<const pipeline::PayloadFactory> payloadFactory,
    std::shared_ptr<logging::Logger> logger)
    : defaultClockRate_(defaultClockRate),
      clockRates_(std::move(clockRates)),
      payloadFactory_(std::move(payloadFactory)),
      logger_(std::move(logger)) {}

void PayloadRtpTimeStampFromTimeStampFilter::Print(std::ostream* stream) const {
    *stream << "PayloadRtpTimeStampFromTimeStampFilter[defaultClockRate=" << defaultClockRate_ << ", clockRates={";
    const char* separator = "";
    for (const auto& [protocol, rate] : clockRates_) {
        *stream << separator << protocol << "=" << rate;
        separator = ", ";
    }
    *stream << "}]";
}

void PayloadRtpTimeStampFromTimeStampFilter::ApplyFilter(
    const std::shared_ptr<pipeline::Payload>& payload,
    const pipeline::MediaSinkHandler2<const std::shared_ptr<pipeline::Payload>&>& sink) {
    // The payload is dereferenced without a check, so callers must not pass null.
    if (payload->GetMediaType() == pipeline::MediaType::kControl) {
        sink(payload);
        return;
    }
    uint32_t rate = defaultClockRate_;
    const auto found = clockRates_.find(payload->GetMediaProtocol());
    if (found != clockRates_.end()) {
        rate = found->second;
    } else {
        // A missing rate is not an error: the payload goes on with the default, and the log is
        // throttled because this can happen for packet after packet.
        TAVRIN_LOG_THROTTLED_SITE(logger_, Info, std::chrono::seconds(2))
            << *this << ": Do not have a specific clock rate for payload [" << *payload << "], will select default";
    }
    // The media time is read as unsigned, as RTP time stamps are.
    const auto microseconds = static_cast<uint64_t>(payload->GetTimeStamp().count());
    // Rate times microseconds over a million gives clock ticks: 90000 Hz and 20000 us give 1800.
    // The product is formed in floating point, where it cannot wrap as a 64-bit integer product
    // could.
    const uint64_t value =
        pipeline::RoundToCount(static_cast<double>(rate) * static_cast<double>(microseconds) / 1000000.0);
    if (pipeline::PayloadRewriter::CanRewrite(payload)) {
        pipeline::PayloadRewriter(payload).WithRtpTimeStamp(value);
        sink(payload);
        return;
    }
    pipeline::PayloadBuilder builder(payload);
    builder.WithRtpTimeStamp(value);
    sink(builder.BuildPayloadWithMoving());
}

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
