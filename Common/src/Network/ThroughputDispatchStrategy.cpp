#include "Common/Network/ThroughputDispatchStrategy.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Math/SaturatingArithmetic.h"
#include "Common/System/Checks.h"
#include "Network/DispatchStrategyUtilities.h"

#include <cmath>

namespace tavrin {
namespace network {
namespace {

constexpr std::chrono::seconds kThroughputDispatchStrategyLogThrottleInterval{2};
constexpr float kBytesPerBit = 0.125f;

}  // namespace

ThroughputDispatchStrategy::ThroughputDispatchStrategy(float throughputBps,
                                                       const std::optional<std::chrono::milliseconds>& maxDelay,
                                                       const std::shared_ptr<environment::ITimeProvider>& timeProvider)
    : throughputBps_(throughputBps),
      bytesPerSecond_(throughputBps * kBytesPerBit),
      maxDelay_(maxDelay),
      timeProvider_(timeProvider),
      logger_(std::make_shared<logging::Logger>("", boost::none, false)) {
    // Checked in bytes per second too: a tiny throughput must not become a division by 0.
    TAVRIN_CHECK(std::isfinite(throughputBps_) && throughputBps_ > 0.0f && bytesPerSecond_ > 0.0f,
                 "Throughput [" << throughputBps_ << "] bps needs to be a finite number greater than 0");
    if (maxDelay_) {
        DispatchStrategyUtilities::CheckMilliseconds(*maxDelay_, "Throughput maximum delay");
    }
    TAVRIN_CHECK(timeProvider_ != nullptr, "A throughput strategy needs a time provider");
}

void ThroughputDispatchStrategy::Print(std::ostream* stream) const {
    *stream << "ThroughputDispatchStrategy[throughputBps_=" << throughputBps_ << " bps, maxDelay_=";
    if (maxDelay_) {
        *stream << maxDelay_->count() << "ms";
    } else {
        *stream << "N/A";
    }
    *stream << "]";
}

bool ThroughputDispatchStrategy::ShouldDispatchPacket(const std::shared_ptr<IDispatchablePacket>& packet,
                                                      std::chrono::microseconds* delay) {
    const uint64_t size = packet->GetTotalSize();
    const TimePoint now = timeProvider_->GetSteadyClockTimePoint();
    const int64_t waitMilliseconds = busyUntil_ > now ? (busyUntil_ - now).count() / 1000 : 0;

    if (maxDelay_ && maxDelay_->count() < waitMilliseconds) {
        droppedBytes_ += size;
        TAVRIN_LOG_THROTTLED_SITE(logger_, Warn, kThroughputDispatchStrategyLogThrottleInterval)
            << "Dropping packet with size [" << size << "] having dropped [" << droppedBytes_ / 1000 << "] kb total";
        return false;
    }

    const int64_t waitMicroseconds = waitMilliseconds * 1000;
    DispatchStrategyUtilities::AddDelay(delay, std::chrono::microseconds(waitMicroseconds));
    const int64_t busyMicroseconds = math::SaturatingAdd(waitMicroseconds, TransmissionMilliseconds(size) * 1000);
    busyUntil_ =
        TimePoint(std::chrono::microseconds(math::SaturatingAdd(now.time_since_epoch().count(), busyMicroseconds)));
    return true;
}

int64_t ThroughputDispatchStrategy::TransmissionMilliseconds(uint64_t size) const {
    const float milliseconds = static_cast<float>(size) / bytesPerSecond_ * 1000.0f;
    // Bounded, so a slow link or a huge packet cannot overflow the link time.
    if (!(milliseconds < static_cast<float>(DispatchStrategyUtilities::kMaxMilliseconds))) {
        return DispatchStrategyUtilities::kMaxMilliseconds;
    }
    return static_cast<int64_t>(milliseconds);
}

}  // namespace network
}  // namespace tavrin
