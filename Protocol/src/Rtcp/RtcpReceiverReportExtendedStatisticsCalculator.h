#pragma once

#include "BitRate/BandwidthCalculator.h"
#include "BitRate/RoundTripTimeStatisticsManager.h"
#include "Common/Environment/ITimeProvider.h"
#include "Common/Logging/Logger.h"
#include "Common/Math/IIntervalExponentialMovingAverage.h"
#include "Common/Time/INtpTimeStampConverter.h"
#include "Protocol/Rtcp/IRtcpReceiverReportExtendedStatisticsCalculator.h"
#include "Rtcp/RtcpReceiverReportSummaryThrottles.h"

#include <boost/optional.hpp>

#include <memory>

namespace tavrin {
namespace protocol {
namespace rtcp {

// Turns the report blocks about one sent SSRC into extended receiver reports: the round-trip time
// from LSR and DLSR (RFC 3550 section 6.4.1) against the time our SR with that LSR left, its running
// statistics, the loss rate and its moving average, and the available bandwidth. A block without a
// usable round-trip time, or about another SSRC, gives a report without the extended fields and
// changes nothing. One thread (the subscription's RTCP handling); no lock.
class RtcpReceiverReportExtendedStatisticsCalculator final : public IRtcpReceiverReportExtendedStatisticsCalculator {
public:
    // Round-trip times below this are refused; those between it and 0 count as 0.
    static constexpr int64_t kMinimumRoundTripTimeMicroseconds = -500000;

    // The time provider's steady clock drives the summary line's throttles.
    RtcpReceiverReportExtendedStatisticsCalculator(
        const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
        const std::shared_ptr<const bitrate::IBandwidthCalculator>& bandwidthCalculator,
        const std::shared_ptr<const time::INtpTimeStampConverter>& ntpTimeStampConverter,
        const std::shared_ptr<math::IIntervalExponentialMovingAverage<double>>& lossRateAverage,
        const std::shared_ptr<bitrate::RoundTripTimeStatisticsManager>& roundTripTimes, uint32_t clockRate,
        bool jitterInMilliseconds, const boost::optional<rtp::parsing::RtpSsrc>& mediaSsrc,
        const std::shared_ptr<logging::Logger>& logger);

    ReceiverReport GenerateExtendedReceiverReport(rtp::SubscriptionStreamIdentifier subscription,
                                                  const std::shared_ptr<parsing::RtcpReceiverReportPacket>& packet,
                                                  const parsing::RtcpReportPacketReportBlock& block,
                                                  const environment::ITimeProvider::SteadyClockTimePoint& now) override;

    // The block's jitter in whole milliseconds (0 at a clock rate of 0).
    int64_t JitterMilliseconds(uint32_t jitter) const;

private:
    boost::optional<int64_t> RoundTripTime(const parsing::RtcpReceiverReportPacket& packet,
                                           const parsing::RtcpReportPacketReportBlock& block,
                                           const environment::ITimeProvider::SteadyClockTimePoint& now) const;

    const std::shared_ptr<const bitrate::IBandwidthCalculator> bandwidthCalculator_;
    const std::shared_ptr<const time::INtpTimeStampConverter> ntpTimeStampConverter_;
    const std::shared_ptr<math::IIntervalExponentialMovingAverage<double>> lossRateAverage_;
    const std::shared_ptr<bitrate::RoundTripTimeStatisticsManager> roundTripTimes_;
    const uint32_t clockRate_;
    const bool jitterInMilliseconds_;
    boost::optional<rtp::parsing::RtpSsrc> mediaSsrc_;
    const std::shared_ptr<logging::Logger> logger_;
    // The cumulative loss of the last valid report.
    boost::optional<int64_t> previousCumulativeLoss_;
    RtcpReceiverReportSummaryThrottles summaryThrottles_;
};

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
