#pragma once

#include "Common/Environment/ITimeProvider.h"
#include "Common/Logging/ValueThrottleLoggingTracker.h"
#include "Rtcp/PercentageBasedRangePredicate.h"

#include <chrono>
#include <cstdint>
#include <memory>

namespace tavrin {
namespace protocol {
namespace rtcp {

// Whether a valid receiver report is worth a summary line: six value throttles (at most one line per
// 2 s each, at least one per 10 s), every one consulted on every report; the line is due when any
// of them fires. Loss fires above 0, cumulative loss, round-trip time and bandwidth outside +/-20 %
// of their last logged value, jitter outside +/-50 %, average loss when it moved by more than 0.05.
class RtcpReceiverReportSummaryThrottles {
public:
    static constexpr int64_t kMinimumIntervalSeconds = 2;
    static constexpr int64_t kMaximumIntervalSeconds = 10;
    static constexpr double kAverageLossRateAllowedValueChange = 0.05;

    explicit RtcpReceiverReportSummaryThrottles(const std::shared_ptr<const environment::ITimeProvider>& timeProvider);

    bool ShouldLog(double lossRate, uint32_t cumulativeLoss, std::chrono::milliseconds jitter,
                   std::chrono::milliseconds roundTripTime, double averageLossRate, uint64_t availableBandwidth);

private:
    template <typename T, typename Predicate>
    using Tracker = logging::ValueThrottleLoggingTracker<T, Predicate>;

    Tracker<double, AboveZeroRangePredicate<double>> loss_;
    Tracker<uint32_t, PercentageBasedRangePredicate<uint32_t>> cumulativeLoss_;
    Tracker<std::chrono::milliseconds, PercentageBasedRangePredicate<std::chrono::milliseconds>> jitter_;
    Tracker<std::chrono::milliseconds, PercentageBasedRangePredicate<std::chrono::milliseconds>> roundTripTime_;
    Tracker<double, AbsoluteChangeRangePredicate> averageLoss_;
    Tracker<uint64_t, PercentageBasedRangePredicate<uint64_t>> bandwidth_;
};

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
