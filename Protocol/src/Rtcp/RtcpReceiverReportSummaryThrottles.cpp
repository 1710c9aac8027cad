/*
 * Decides whether a receiver report gets a summary line by asking six separate value throttles and
 * joining their answers. They share the time provider and the interval limits but differ in what
 * counts as a notable change.
 */
#include "Rtcp/RtcpReceiverReportSummaryThrottles.h"

namespace tavrin {
namespace protocol {
namespace rtcp {

// The percentages are given as fractions. After a logged round-trip time of 100 ms, 110 ms lies
// within the 0.2 range, while 130 ms lies outside it.
RtcpReceiverReportSummaryThrottles::RtcpReceiverReportSummaryThrottles(
    const std::shared_ptr<const environment::ITimeProvider>& timeProvider)
    : loss_(timeProvider, AboveZeroRangePredicate<double>(), boost::none, {}, kMinimumIntervalSeconds,
            kMaximumIntervalSeconds),
      cumulativeLoss_(timeProvider, PercentageBasedRangePredicate<uint32_t>(0.2), boost::none, {},
                      kMinimumIntervalSeconds, kMaximumIntervalSeconds),
      jitter_(timeProvider, PercentageBasedRangePredicate<std::chrono::milliseconds>(0.5), boost::none, {},
              kMinimumIntervalSeconds, kMaximumIntervalSeconds),
      roundTripTime_(timeProvider, PercentageBasedRangePredicate<std::chrono::milliseconds>(0.2), boost::none, {},
                     kMinimumIntervalSeconds, kMaximumIntervalSeconds),
      averageLoss_(timeProvider, AbsoluteChangeRangePredicate(kAverageLossRateAllowedValueChange), boost::none, {},
                   kMinimumIntervalSeconds, kMaximumIntervalSeconds),
      bandwidth_(timeProvider, PercentageBasedRangePredicate<uint64_t>(0.2), boost::none, {}, kMinimumIntervalSeconds,
                 kMaximumIntervalSeconds) {}

// Call it once per report: it is no plain query, since the throttles update their state as they
// answer.
bool RtcpReceiverReportSummaryThrottles::ShouldLog(double lossRate, uint32_t cumulativeLoss,
                                                   std::chrono::milliseconds jitter,
                                                   std::chrono::milliseconds roundTripTime, double averageLossRate,
                                                   uint64_t availableBandwidth) {
    // Every throttle sees every report, so each keeps its own last logged value.
    bool due = loss_.ShouldLog(lossRate);
    // The call stands left of the || on purpose: written as due || ShouldLog(...), it would be
    // skipped as soon as an earlier throttle had fired.
    due = cumulativeLoss_.ShouldLog(cumulativeLoss) || due;
    due = jitter_.ShouldLog(jitter) || due;
    due = roundTripTime_.ShouldLog(roundTripTime) || due;
    due = averageLoss_.ShouldLog(averageLossRate) || due;
    due = bandwidth_.ShouldLog(availableBandwidth) || due;
    return due;
}

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
