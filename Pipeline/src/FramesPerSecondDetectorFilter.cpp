#include "Pipeline/FramesPerSecondDetectorFilter.h"

#include "Common/Logging/LogStatement.h"
#include "Pipeline/RoundToCount.h"

#include <cmath>
#include <limits>

namespace tavrin {
namespace pipeline {

FramesPerSecondDetectorFilter::FramesPerSecondDetectorFilter(
    std::shared_ptr<logging::Logger> logger, std::shared_ptr<const environment::ITimeProvider> timeProvider,
    std::shared_ptr<const ControlPacketFactory> controlPacketFactory, MediaType mediaType,
    std::chrono::microseconds period)
    : logger_(std::move(logger)),
      timeProvider_(std::move(timeProvider)),
      controlPacketFactory_(std::move(controlPacketFactory)),
      mediaType_(mediaType),
      longWindow_{period},
      shortWindow_{kShortPeriod} {}

void FramesPerSecondDetectorFilter::ApplyFilter(SharedPayloadFlow payload, const SharedPayloadSinkHandler& sink) {
    sink(payload);
    const MediaType type = payload->GetMediaType();
    if (type == MediaType::kControl) {
        const auto& info = payload->GetPayloadInfo();
        if (info.GetMediaType() == MediaType::kControl &&
            info.GetControlInfo().GetControlPayloadType() == control::ControlPayloadType::kSetFramesPerSecond) {
            lastFramePerSecond_.store(info.GetControlInfo().GetUint64Value());
        }
        return;
    }
    if (type != mediaType_) {
        return;
    }
    if (!started_) {
        currentWindow_ = lastFramePerSecond_.load() == 0 ? &shortWindow_ : &longWindow_;
        currentWindow_->start = timeProvider_->GetSteadyClockTimePoint();
        started_ = true;
    }
    ++currentWindow_->count;
    const auto now = timeProvider_->GetSteadyClockTimePoint();
    if (now - currentWindow_->start < currentWindow_->period) {
        return;
    }
    const double seconds = static_cast<double>((now - currentWindow_->start).count()) / 1e6;
    const uint64_t rate = RoundToCount(static_cast<double>(currentWindow_->count) / seconds);
    currentWindow_->start = now;
    currentWindow_->count = 0;
    if (currentWindow_ != &longWindow_) {
        // The long window's first period starts where the short one ended.
        currentWindow_ = &longWindow_;
        longWindow_.start = now;
        longWindow_.count = 0;
    }

    const uint64_t previous = lastFramePerSecond_.load();
    if (rate == previous) {
        return;
    }
    TAVRIN_LOG(logger_, Info) << "FPS changed: [" << previous << "] -> [" << rate << "]";
    const auto announcement = controlPacketFactory_->CreatePacket(
        control::ControlPayloadInfo(control::ControlPayloadType::kSetFramesPerSecond, rate),
        payload->GetPayloadIdentifier());
    lastFramePerSecond_.store(rate);
    sink(announcement);
}

void FramesPerSecondDetectorFilter::Print(std::ostream* stream) const {
    *stream << "FramesPerSecondDetectorFilter[lastFramePerSecond=" << lastFramePerSecond_.load() << "]";
}

}  // namespace pipeline
}  // namespace tavrin
