/*
 * Writes two gauge series about one stream's frames, stamped with the time the caller passes in.
 * Execute runs once per frame: it creates both series through CreateTimeSeries on the first call,
 * writes the first-frame point until one is accepted, then offers a last-frame point. The series
 * pointers, the stored first time and the recorded flag carry over between calls and have no lock
 * here.
 */
#include "Rtp/TimeOfFirstAndLastFrameTrackingStrategy.h"

#include "Common/Statistics/MetricKind.h"
#include "Common/Statistics/TimeSeriesBuilder.h"
#include "Common/Statistics/TimeSeriesLookupKey.h"
#include "Common/Statistics/UnitType.h"
#include "Common/Statistics/ValueType.h"
#include "Common/System/Checks.h"

#include <utility>

namespace tavrin {
namespace protocol {
namespace rtp {

TimeOfFirstAndLastFrameTrackingStrategy::TimeOfFirstAndLastFrameTrackingStrategy(
    const std::shared_ptr<const pipeline::FrameTrackingUtilities>& frameTrackingUtilities,
    const std::shared_ptr<const statistics::TimeSeriesBuilderFactory>& rtpTimeSeriesBuilderFactory)
    : frameTrackingUtilities_(frameTrackingUtilities), rtpTimeSeriesBuilderFactory_(rtpTimeSeriesBuilderFactory) {}

// Both series carry the same ssrc label and differ by name, which is also part of the lookup key.
// The builder hands the series back through the out pointer; if it leaves that unset, the result
// is null and Execute skips the writes.
std::shared_ptr<statistics::ITimeSeries> TimeOfFirstAndLastFrameTrackingStrategy::CreateTimeSeries(
    const std::string& ssrc, const char* name) {
    std::shared_ptr<statistics::ITimeSeries> series;
    auto registration = rtpTimeSeriesBuilderFactory_->CreateTimeSeriesBuilder()
                            .WithMonitoredResourceLabel("ssrc", ssrc)
                            .WithMetricType(name)
                            .WithMonitoredResourceType("Stream")
                            .WithMetricKind(statistics::MetricKind::GAUGE)
                            .WithValueType(statistics::ValueType::INT64)
                            .WithUnitType(statistics::UnitType::microseconds)
                            .BuildTimeSeriesAndAddToRegistry(statistics::TimeSeriesLookupKey(ssrc, name), &series);
    if (registration) {
        // The registration is kept with this object; as a local it would be destroyed when this
        // method returns.
        disposableList_.AddDisposable(std::move(registration));
    }
    return series;
}

void TimeOfFirstAndLastFrameTrackingStrategy::Execute(const environment::ITimeProvider::SystemClockTimePoint& now,
                                                      const std::shared_ptr<pipeline::Payload>& payload) {
    // Only the first series is tested, so while it stays null both are requested again with the
    // next frame.
    if (!timeOfFirstFrameSeries_) {
        // The mask keeps the low 32 bits, the width of an SSRC: 0x100000005 gives "5".
        const std::string ssrc = std::to_string(payload->GetPayloadIdentifier().GetValue() & 0xffffffffu);
        timeOfFirstFrameSeries_ = CreateTimeSeries(ssrc, "TimeOfFirstFrame");
        timeOfLastFrameSeries_ = CreateTimeSeries(ssrc, "TimeOfLastFrame");
    }
    if (!firstFrameRecorded_) {
        if (!timeOfFirstFrame_) {
            timeOfFirstFrame_ = now;
        }
        if (timeOfFirstFrameSeries_ != nullptr && timeOfFirstFrameSeries_->CanAddPoint()) {
            // From here on this block is skipped, which leaves a single point in the first-frame
            // series.
            firstFrameRecorded_ = true;
            timeOfFirstFrameSeries_->AddPoint(frameTrackingUtilities_->CreateTimeOfFramePoint(
                static_cast<uint64_t>(timeOfFirstFrame_->time_since_epoch().count()), *timeOfFirstFrame_));
        } else {
            TAVRIN_DEBUG_ASSERT(
                timeOfFirstFrameSeries_ == nullptr,
                "Could not add point for time of first frame series [" << *timeOfFirstFrameSeries_ << "]");
        }
    }
    // A refused point is dropped without a retry, since the next frame brings a later time anyway.
    // The very first frame is offered to this series too.
    if (timeOfLastFrameSeries_ != nullptr && timeOfLastFrameSeries_->CanAddPoint()) {
        timeOfLastFrameSeries_->AddPoint(frameTrackingUtilities_->CreateTimeOfFramePoint(
            static_cast<uint64_t>(now.time_since_epoch().count()), now));
    }
}

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
