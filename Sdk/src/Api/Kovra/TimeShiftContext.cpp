#include "Api/Kovra/TimeShiftContext.h"

#include "Api/Kovra/TimeShift.h"

#include <utility>

namespace tavrin {
namespace sdk {
namespace api {
namespace kovra {

TimeShiftContext::TimeShiftContext(uint64_t identifier, const std::weak_ptr<TimeShift>& timeShift,
                                   const std::shared_ptr<PlaybackTimeSubject>& playbackTimeSubject,
                                   const std::shared_ptr<PayloadSubject>& payloadSubject)
    : identifier_(identifier),
      timeShift_(timeShift),
      playbackTimeSubject_(playbackTimeSubject),
      payloadSubject_(payloadSubject) {}

TimeShiftContext::~TimeShiftContext() {
    Stop();
}

void TimeShiftContext::SetBandwidthLimitSubscription(std::unique_ptr<disposable::IDisposable>&& subscription) {
    bandwidthLimitSubscription_ = std::move(subscription);
}

void TimeShiftContext::SetPlayout(std::function<void()>&& release) {
    std::function<void()> previous;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        previous = std::move(releasePlayout_);
        releasePlayout_ = std::move(release);
    }
    if (previous) {
        previous();
    }
}

void TimeShiftContext::Stop() {
    std::function<void()> release;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        release = std::move(releasePlayout_);
        releasePlayout_ = nullptr;
    }
    if (release) {
        release();
    }
}

void TimeShiftContext::Print(std::ostream* stream) const {
    *stream << "TimeShiftContext[identifier=" << identifier_ << ", timeShift=";
    if (const auto timeShift = timeShift_.lock()) {
        *stream << *timeShift;
    } else {
        *stream << "N/A";
    }
    *stream << "]";
}

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
