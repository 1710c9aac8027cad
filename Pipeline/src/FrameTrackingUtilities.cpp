#include "Pipeline/FrameTrackingUtilities.h"

#include "Common/Statistics/MetricKind.h"
#include "Common/Statistics/PointBuilder.h"

namespace tavrin {
namespace pipeline {

FrameTrackingUtilities::FrameTrackingUtilities(std::shared_ptr<const statistics::PointFactory> pointFactory)
    : pointFactory_(std::move(pointFactory)) {}

statistics::Point FrameTrackingUtilities::CreateFrameCountPoint(uint64_t count) const {
    auto builder = pointFactory_->CreatePointBuilder();
    return builder.WithMetricKind(static_cast<statistics::MetricKind>(2))
        .WithUnsignedIntegerStatsValue(count)
        .BuildPoint();
}

statistics::Point FrameTrackingUtilities::CreateTimeOfFramePoint(
    uint64_t value, const std::chrono::time_point<std::chrono::system_clock, std::chrono::microseconds>& time) const {
    auto builder = pointFactory_->CreatePointBuilder();
    return builder.WithMetricKind(static_cast<statistics::MetricKind>(0))
        .WithUnsignedIntegerStatsValue(value)
        .WithStartTime(time)
        .WithEndTime(time)
        .BuildPoint();
}

}  // namespace pipeline
}  // namespace tavrin
