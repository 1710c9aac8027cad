#pragma once

#include "Common/Environment/ITimeProvider.h"
#include "Common/Network/IDispatchingStrategy.h"

#include <chrono>
#include <memory>
#include <optional>

namespace tavrin {
namespace network {

// Periodic bursts of latency. Every interval a burst of `duration` begins, the first one an
// interval after the first packet: packets in the burst's first `duration` are held back by the
// full delay; packets in its last `delay` are held until the burst's end, in their order of
// arrival, 100 microseconds apart. The schedule advances by one interval per packet that finds the
// burst over, so after a pause it catches up one interval at a time.
class BurstLatencyDispatchStrategy : public IDispatchingStrategy {
public:
    // Fails (TavrinException) for negative or oversized values, or when the interval is not longer
    // than the delay and the duration together.
    BurstLatencyDispatchStrategy(const std::chrono::milliseconds& delay, const std::chrono::milliseconds& interval,
                                 const std::chrono::milliseconds& duration,
                                 const std::shared_ptr<environment::ITimeProvider>& timeProvider);

    void Print(std::ostream* stream) const override;
    bool ShouldDispatchPacket(const std::shared_ptr<IDispatchablePacket>& packet,
                              std::chrono::microseconds* delay) override;

private:
    using TimePoint = environment::ITimeProvider::SteadyClockTimePoint;

    static constexpr std::chrono::microseconds kTailSpacing{100};

    void ScheduleBurst(const TimePoint& start);

    const std::chrono::microseconds delay_;
    const std::chrono::milliseconds interval_;
    const std::chrono::milliseconds duration_;
    const std::shared_ptr<environment::ITimeProvider> timeProvider_;
    std::optional<TimePoint> burstStart_;
    std::optional<TimePoint> burstEnd_;
};

}  // namespace network
}  // namespace tavrin
