/*
 * Wires up the calculator that turns receiver-report blocks about one sent SSRC into extended
 * reports. CreateCalculator, the interface's entry, builds the bandwidth calculator and passes on
 * to the wider creator, which adds the time provider and the two averages. The factory keeps
 * nothing of what it makes, so each calculator lives as long as its holder wants it.
 */
#include "Rtcp/RtcpReceiverReportExtendedStatisticsCalculatorFactory.h"

#include "Common/Math/IntervalExponentialMovingAverage.h"

#include <chrono>
#include <utility>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace {

// A new object on each call: a single average shared by both users would mix loss rates with
// round-trip times.
std::shared_ptr<math::IIntervalExponentialMovingAverage<double>> MakeAverage() {
    return std::make_shared<math::IntervalExponentialMovingAverage<double>>(3.0, 1.2, 0.25, 5, 0.25,
                                                                            std::chrono::seconds(1));
}

}  // namespace

RtcpReceiverReportExtendedStatisticsCalculatorFactory::RtcpReceiverReportExtendedStatisticsCalculatorFactory(
    std::shared_ptr<const environment::ITimeProvider> timeProvider)
    : timeProvider_(std::move(timeProvider)) {}

std::shared_ptr<RtcpReceiverReportExtendedStatisticsCalculator>
RtcpReceiverReportExtendedStatisticsCalculatorFactory::CreateRtcpReceiverReportExtendedStatisticsCalculator(
    const boost::optional<rtp::parsing::RtpSsrc>& mediaSsrc,
    const std::shared_ptr<const bitrate::IBandwidthCalculator>& bandwidthCalculator,
    const std::shared_ptr<const time::INtpTimeStampConverter>& ntpTimeStampConverter, uint32_t clockRate,
    bool jitterInMilliseconds, const std::shared_ptr<logging::Logger>& logger) const {
    // The two MakeAverage calls may run in either order; they take no input and have equal
    // settings, so it makes no difference which one serves the loss rate.
    return std::make_shared<RtcpReceiverReportExtendedStatisticsCalculator>(
        timeProvider_, bandwidthCalculator, ntpTimeStampConverter, MakeAverage(),
        std::make_shared<bitrate::RoundTripTimeStatisticsManager>(MakeAverage()), clockRate, jitterInMilliseconds,
        mediaSsrc, logger);
}

std::shared_ptr<IRtcpReceiverReportExtendedStatisticsCalculator>
RtcpReceiverReportExtendedStatisticsCalculatorFactory::CreateCalculator(
    const rtp::parsing::RtpSsrc& ssrc, uint32_t clockRate, uint64_t targetBandwidthUtilizationPercentage,
    const std::shared_ptr<const time::INtpTimeStampConverter>& ntpTimeStampConverter, bool jitterInMilliseconds,
    const std::shared_ptr<logging::Logger>& logger) const {
    // The SSRC becomes a filled optional here, so a calculator made this way is bound to it from
    // the start and does not adopt the one of its first block.
    return CreateRtcpReceiverReportExtendedStatisticsCalculator(
        ssrc, std::make_shared<bitrate::BandwidthCalculator>(kReservedBitRate, targetBandwidthUtilizationPercentage),
        ntpTimeStampConverter, clockRate, jitterInMilliseconds, logger);
}

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
