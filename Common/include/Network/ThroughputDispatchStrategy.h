#pragma once

#include "Common/Environment/ITimeProvider.h"
#include "Common/Logging/Logger.h"
#include "Common/Network/IDispatchingStrategy.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

namespace tavrin {
namespace network {

// A link of limited bandwidth that sends one packet at a time: a packet waits, in whole
// milliseconds, until the link is free, then occupies it for its size over the throughput (whole
// milliseconds, cut). With a maximum delay, a packet that would wait longer is dropped and takes
// no time on the link. The wait is measured from the decision and ignores delays that other
// strategies of a composite add.
class ThroughputDispatchStrategy : public IDispatchingStrategy {
public:
    // Fails (TavrinException) for a throughput that is not a finite number above 0, a negative or
    // oversized maximum delay, or a missing time provider.
    ThroughputDispatchStrategy(float throughputBps, const std::optional<std::chrono::milliseconds>& maxDelay,
                               const std::shared_ptr<environment::ITimeProvider>& timeProvider);

    void Print(std::ostream* stream) const override;
    bool ShouldDispatchPacket(const std::shared_ptr<IDispatchablePacket>& packet,
                              std::chrono::microseconds* delay) override;

    // Payload bytes of the packets dropped so far.
    uint64_t GetDroppedBytes() const { return droppedBytes_; }

private:
    using TimePoint = environment::ITimeProvider::SteadyClockTimePoint;

    // Milliseconds the link is busy with `size` bytes, cut to whole milliseconds.
    int64_t TransmissionMilliseconds(uint64_t size) const;

    const float throughputBps_;
    const float bytesPerSecond_;
    const std::optional<std::chrono::milliseconds> maxDelay_;
    const std::shared_ptr<environment::ITimeProvider> timeProvider_;
    const std::shared_ptr<logging::Logger> logger_;
    TimePoint busyUntil_ = TimePoint::min();
    uint64_t droppedBytes_ = 0;
};

}  // namespace network
}  // namespace tavrin
