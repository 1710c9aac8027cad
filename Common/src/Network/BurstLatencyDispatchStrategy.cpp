/*
 * Adds delay to packets that arrive within recurring bursts and lets the others through at once;
 * it drops none. The first packet only starts the schedule, and each later one is compared with
 * the current window from burstStart_ to burstEnd_. The schedule moves on only when a packet
 * arrives.
 */
#include "Common/Network/BurstLatencyDispatchStrategy.h"

#include "Common/System/Checks.h"
#include "Network/DispatchStrategyUtilities.h"

#include <algorithm>

namespace tavrin {
namespace network {

// The window lasts duration plus delay, so the interval must exceed their sum for one burst to end
// before the next starts: 100 ms is enough for 20 ms and 10 ms, 30 ms is not.
BurstLatencyDispatchStrategy::BurstLatencyDispatchStrategy(
    const std::chrono::milliseconds& delay, const std::chrono::milliseconds& interval,
    const std::chrono::milliseconds& duration, const std::shared_ptr<environment::ITimeProvider>& timeProvider)
    : delay_(delay), interval_(interval), duration_(duration), timeProvider_(timeProvider) {
    DispatchStrategyUtilities::CheckMilliseconds(delay, "Burst delay");
    DispatchStrategyUtilities::CheckMilliseconds(interval, "Burst interval");
    DispatchStrategyUtilities::CheckMilliseconds(duration, "Burst duration");
    TAVRIN_CHECK(timeProvider_ != nullptr, "A burst latency strategy needs a time provider");
    // Also keeps the interval above 0, so the schedule always moves.
    TAVRIN_CHECK(std::chrono::microseconds(interval_) > std::chrono::microseconds(duration_) + delay_,
                 "Interval [" << interval_.count() << "ms"
                              << "] needs to be larger than delay [" << delay_.count() << "us"
                              << "] + than duration [" << duration_.count() << "ms"
                              << "]");
}

void BurstLatencyDispatchStrategy::Print(std::ostream* stream) const {
    *stream << "BurstLatencyDispatchStrategy[delay_= " << delay_.count() << "us"
            << ", duration_= " << duration_.count() << "ms"
            << ", interval_= " << interval_.count() << "ms"
            << "]";
}

bool BurstLatencyDispatchStrategy::ShouldDispatchPacket(const std::shared_ptr<IDispatchablePacket>&,
                                                        std::chrono::microseconds* delay) {
    const TimePoint now = timeProvider_->GetSteadyClockTimePoint();
    if (!burstStart_) {
        // With those numbers, a first packet at 0 ms puts the burst at 100 to 130 ms.
        ScheduleBurst(now + interval_);
        return true;
    }
    if (now < *burstStart_) {
        return true;
    }
    const std::chrono::microseconds remaining = *burstEnd_ - now;
    // The window is over: a packet at 131 ms passes undelayed and sets the next start to 200 ms,
    // not 231 ms.
    if (remaining < std::chrono::microseconds(1)) {
        // From the previous start, not from now.
        ScheduleBurst(*burstStart_ + interval_);
        return true;
    }
    // At 105 ms, 25 ms remain and the packet gets the full 10 ms; at 125 ms only 5 ms remain, so
    // it is due at 130 ms. Only the end then moves, so later bursts keep their times.
    DispatchStrategyUtilities::AddDelay(delay, std::min(remaining, delay_));
    if (remaining <= delay_) {
        // In the tail: released at the burst's end, after the packets of the tail before it.
        *burstEnd_ += kTailSpacing;
    }
    return true;
}

void BurstLatencyDispatchStrategy::ScheduleBurst(const TimePoint& start) {
    burstStart_ = start;
    burstEnd_ = start + duration_ + delay_;
}

}  // namespace network
}  // namespace tavrin
