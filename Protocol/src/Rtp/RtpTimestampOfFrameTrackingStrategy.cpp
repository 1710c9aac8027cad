/*
 * Turns each payload handed to it into a point that pairs its RTP time stamp with the given time.
 * The series is created on the first call, because its label and lookup key need an SSRC that is
 * known only from a payload.
 */
#include "Rtp/RtpTimestampOfFrameTrackingStrategy.h"

#include "Common/Statistics/TimeSeriesLookupKey.h"

#include <string>
#include <utility>

namespace tavrin {
namespace protocol {
namespace rtp {

RtpTimestampOfFrameTrackingStrategy::RtpTimestampOfFrameTrackingStrategy(
    const std::shared_ptr<const pipeline::FrameTrackingUtilities>& frameTrackingUtilities,
    const std::shared_ptr<const statistics::TimeSeriesBuilderFactory>& rtpTimeSeriesBuilderFactory)
    : frameTrackingUtilities_(frameTrackingUtilities), rtpTimeSeriesBuilderFactory_(rtpTimeSeriesBuilderFactory) {}

void RtpTimestampOfFrameTrackingStrategy::Execute(const environment::ITimeProvider::SystemClockTimePoint& time,
                                                  const std::shared_ptr<pipeline::Payload>& payload) {
    EnsureTimeSeriesAreInitialized(*payload);
    // Asking first avoids building a point that the series would not take.
    if (rtpTimestampTimeSeries_->CanAddPoint()) {
        rtpTimestampTimeSeries_->AddPoint(
            frameTrackingUtilities_->CreateTimeOfFramePoint(payload->GetRtpTimeStamp(), time));
    }
}

// Runs its body until a series exists. Later payloads then go into that series even if their SSRC
// differs from the first one's.
void RtpTimestampOfFrameTrackingStrategy::EnsureTimeSeriesAreInitialized(const pipeline::Payload& payload) {
    if (rtpTimestampTimeSeries_) {
        return;
    }
    // Keeps the low 32 bits, the width of an SSRC: an identifier of 0x100000005 is labelled "5".
    const std::string ssrc = std::to_string(payload.GetPayloadIdentifier().GetValue() & 0xffffffffu);
    auto registration = rtpTimeSeriesBuilderFactory_->CreateTimeSeriesBuilder()
                            .WithMonitoredResourceLabel("ssrc", ssrc)
                            .WithMetricType("RtpTimestamp")
                            .WithMonitoredResourceType("Stream")
                            .WithMetricKind(statistics::MetricKind::GAUGE)
                            .WithValueType(statistics::ValueType::INT64)
                            .WithUnitType(statistics::UnitType::count)
                            .BuildTimeSeriesAndAddToRegistry(statistics::TimeSeriesLookupKey(ssrc, "RtpTimestamp"),
                                                             &rtpTimestampTimeSeries_);
    // The registration is kept in the list so that it is held as long as this strategy.
    if (registration) {
        disposableList_.AddDisposable(std::move(registration));
    }
}

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
