/*
 * Holds a media payload back until the release time left by its predecessor, then sets the release
 * time for the next one. A payload that comes on time or late goes out at once and restarts the
 * schedule from now. The schedule lives in nextReleaseTime_ without a lock, so calls must not
 * overlap.
 */
#include "JitterBufferFilter.h"

#include "Common/Logging/LogStatement.h"
#include "Common/System/Checks.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/Payload.h"

#include <chrono>
#include <thread>

namespace tavrin {
namespace media {

void JitterBufferFilter::ApplyFilter(pipeline::SharedPayloadFlow payload,
                                     const pipeline::SharedPayloadSinkHandler& sink) {
    if (payload->GetMediaType() == pipeline::MediaType::kControl) {
        sink(payload);
        return;
    }
    const int64_t now = timeProvider_->GetSteadyClockTimePoint().time_since_epoch().count();
    // Zero means that no media payload has passed yet, so the first one is due immediately.
    const int64_t target = nextReleaseTime_ > 0 ? nextReleaseTime_ : now;
    const int64_t duration = payload->GetDuration().count();
    TAVRIN_DEBUG_ASSERT(duration > 0, "Media Payloads must have a duration.");
    const int64_t waited = now - target;
    if (now < target) {
        // Advances from the planned time, not from now, so sleep inaccuracies do not add up: with
        // release time 1020000 and duration 20000, a payload arriving at 1005000 sleeps 15000 us
        // and the next is due at 1039800.
        nextReleaseTime_ += static_cast<int64_t>(static_cast<double>(duration) * 0.99);
        std::this_thread::sleep_for(std::chrono::microseconds(target - now));
        sink(payload);
        return;
    }
    nextReleaseTime_ = now + duration;
    // Logged only when the delay reaches a whole payload duration; smaller delays just shift the
    // schedule.
    if (waited >= duration) {
        TAVRIN_LOG_THROTTLED_SITE(logger_, Info, std::chrono::seconds(2))
            << "[" << payload->GetMediaType() << "] jitter buffer waited with empty buffer for [" << waited
            << "us] payload [" << *payload << "]";
    }
    sink(payload);
}

}  // namespace media
}  // namespace tavrin
