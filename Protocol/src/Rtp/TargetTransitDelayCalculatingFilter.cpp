#include "Rtp/TargetTransitDelayCalculatingFilter.h"

#include "Common/Math/SaturatingArithmetic.h"
#include "Pipeline/Control/ControlPayloadType.h"

#include <cmath>

namespace tavrin {
namespace protocol {
namespace rtp {

namespace {

int64_t RoundAndClamp(double value) {
    if (std::isnan(value)) {
        return 0;
    }
    const double rounded = std::round(value);
    if (rounded >= static_cast<double>(std::numeric_limits<int64_t>::max())) {
        return std::numeric_limits<int64_t>::max();
    }
    if (rounded <= static_cast<double>(std::numeric_limits<int64_t>::min())) {
        return std::numeric_limits<int64_t>::min();
    }
    return static_cast<int64_t>(rounded);
}

// The distance of two signed values, saturated instead of wrapping.
int64_t SaturatingDistance(int64_t a, int64_t b) {
    const int64_t difference = math::SaturatingSubtract(a, b);
    if (difference == std::numeric_limits<int64_t>::min()) {
        return std::numeric_limits<int64_t>::max();
    }
    return difference < 0 ? -difference : difference;
}

}  // namespace

TargetTransitDelayCalculatingFilter::TargetTransitDelayCalculatingFilter(
    const std::shared_ptr<math::IRollingMinimum<long long>>& rollingMinimum,
    const std::shared_ptr<math::IIntervalExponentialMovingAverage<long long>>& movingAverage,
    const std::chrono::microseconds& minimumChangeForUpdate, double jitterMultiplier,
    const std::chrono::microseconds& minimumUpdateInterval,
    const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory)
    : rollingMinimumTransitDelay_(rollingMinimum),
      movingTargetTransitDelayAverage_(movingAverage),
      minimumChangeForUpdate_(minimumChangeForUpdate),
      jitterMultiplier_(jitterMultiplier),
      minimumUpdateInterval_(minimumUpdateInterval),
      targetTransitDelayEvent_(eventHandlerFactory->CreateEventHandler<Event>()) {}

void TargetTransitDelayCalculatingFilter::Print(std::ostream* stream) const {
    *stream << "TargetTransitDelayCalculatingFilter[CurrentJitter=";
    if (currentJitter_) {
        *stream << currentJitter_->count() << "us";
    } else {
        *stream << "N/A";
    }
    *stream << ", RollingMinimumTransitDelay=";
    if (const auto minimum = rollingMinimumTransitDelay_->GetMinimum()) {
        *stream << *minimum;
    } else {
        *stream << "N/A";
    }
    *stream << ", MovingTargetTransitDelayAverage=";
    if (const auto average = movingTargetTransitDelayAverage_->GetAverage()) {
        *stream << *average;
    } else {
        *stream << "N/A";
    }
    *stream << "]";
}

void TargetTransitDelayCalculatingFilter::ApplyFilter(Flow payload, const pipeline::MediaSinkHandler2<Flow>& sink) {
    const pipeline::MediaType type = payload->GetMediaType();
    if (type == pipeline::MediaType::kRtp || type == pipeline::MediaType::kSrtp) {
        HandleRtp(*payload);
    } else if (type == pipeline::MediaType::kControl &&
               payload->GetPayloadInfo().GetMediaType() == pipeline::MediaType::kControl &&
               payload->GetPayloadInfo().GetControlInfo().GetControlPayloadType() ==
                   pipeline::control::ControlPayloadType::kJitterUpdate) {
        currentJitter_ = payload->GetPayloadInfo().GetControlInfo().GetDurationValue();
    }
    sink(payload);
}

void TargetTransitDelayCalculatingFilter::HandleRtp(const pipeline::Payload& payload) {
    const int64_t localTime = payload.GetLocalTimeStamp().count();
    const int64_t transit = math::SaturatingSubtract(localTime, payload.GetTimeStamp().count());
    const int64_t minimum = rollingMinimumTransitDelay_->Add(transit);
    const int64_t jitterTerm =
        RoundAndClamp(jitterMultiplier_ * static_cast<double>(currentJitter_ ? currentJitter_->count() : 0));
    const int64_t average = movingTargetTransitDelayAverage_->Add(
        math::SaturatingAdd(minimum, jitterTerm),
        math::IIntervalExponentialMovingAverage<long long>::TimePoint(std::chrono::microseconds(localTime)));
    if (lastTargetTransitDelay_ != nullptr &&
        (SaturatingDistance(average, lastTargetTransitDelay_->targetTransitDelay.count()) <
             minimumChangeForUpdate_.count() ||
         math::SaturatingSubtract(localTime, lastUpdateTime_) < minimumUpdateInterval_.count())) {
        return;
    }
    auto published = std::make_shared<TargetTransitDelay>();
    published->targetTransitDelay = std::chrono::microseconds(average);
    published->startingRtpTimeStamp = payload.GetRtpTimeStamp();
    lastTargetTransitDelay_ = published;
    lastUpdateTime_ = localTime;
    targetTransitDelayEvent_->Trigger(published);
}

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
