/*
 * Turns one report block of an RTCP receiver report into a ReceiverReport with round-trip time,
 * smoothed loss and available bandwidth. GenerateExtendedReceiverReport first copies the wire
 * values, then asks RoundTripTime for a sample and checks the media SSRC. If either fails, the
 * report leaves without round-trip statistics, and RtcpReceiverReportAndTmmbrManager skips such
 * reports. Otherwise the sample goes into averages kept between calls, so blocks should be passed
 * in the order they arrive.
 */
#include "Rtcp/RtcpReceiverReportExtendedStatisticsCalculator.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Math/MinMaxAverageStatisticsCalculator.h"
#include "Common/System/Checks.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <sstream>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace {

using Microseconds = std::chrono::microseconds;

constexpr std::chrono::seconds kInvalidLineInterval(2);
constexpr std::chrono::seconds kWarningInterval(5);

int64_t Round(double value) {
    return math::MinMaxAverageStatisticsCalculator<Microseconds>::Round(value);
}

}  // namespace

// A null ntpTimeStampConverter is tolerated, but then no block yields a round-trip time and
// reports all end up invalid. Without a mediaSsrc, the first block's SSRC is adopted.
RtcpReceiverReportExtendedStatisticsCalculator::RtcpReceiverReportExtendedStatisticsCalculator(
    const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
    const std::shared_ptr<const bitrate::IBandwidthCalculator>& bandwidthCalculator,
    const std::shared_ptr<const time::INtpTimeStampConverter>& ntpTimeStampConverter,
    const std::shared_ptr<math::IIntervalExponentialMovingAverage<double>>& lossRateAverage,
    const std::shared_ptr<bitrate::RoundTripTimeStatisticsManager>& roundTripTimes, uint32_t clockRate,
    bool jitterInMilliseconds, const boost::optional<rtp::parsing::RtpSsrc>& mediaSsrc,
    const std::shared_ptr<logging::Logger>& logger)
    : bandwidthCalculator_(bandwidthCalculator),
      ntpTimeStampConverter_(ntpTimeStampConverter),
      lossRateAverage_(lossRateAverage),
      roundTripTimes_(roundTripTimes),
      clockRate_(clockRate),
      jitterInMilliseconds_(jitterInMilliseconds),
      mediaSsrc_(mediaSsrc),
      logger_(logger),
      summaryThrottles_(timeProvider) {}

// Converts RTP clock ticks unless the peer's value is already in milliseconds. The value is
// rounded to microseconds and then truncated: at 90000 Hz, 180 ticks are 2000 us or 2 ms, and 150
// ticks are about 1667 us or 1 ms. An unknown clock rate of 0 gives 0 instead of a division by
// zero.
int64_t RtcpReceiverReportExtendedStatisticsCalculator::JitterMilliseconds(uint32_t jitter) const {
    if (jitterInMilliseconds_) {
        return jitter;
    }
    if (clockRate_ == 0) {
        return 0;
    }
    return Round(static_cast<double>(jitter) * 1000000.0 / clockRate_) / 1000;
}

boost::optional<int64_t> RtcpReceiverReportExtendedStatisticsCalculator::RoundTripTime(
    const parsing::RtcpReceiverReportPacket& packet, const parsing::RtcpReportPacketReportBlock& block,
    const environment::ITimeProvider::SteadyClockTimePoint& now) const {
    // Both fields are zero when the peer has not yet received a sender report, so there is nothing
    // to measure and no warning is due.
    if (block.lastSr == 0 && block.delaySinceLastSr == 0) {
        return boost::none;
    }
    time::INtpTimeStampConverter::TimePoint sentAt;
    if (!ntpTimeStampConverter_ ||
        !ntpTimeStampConverter_->TryConvertCompactNtpTimeStampToNtpTimeStamp(block.lastSr, now, &sentAt)) {
        // Throttled: every block of a peer echoing an unknown LSR would log.
        const auto last = ntpTimeStampConverter_ ? ntpTimeStampConverter_->GetLastNtpAndLocalTimeStamp() : boost::none;
        std::ostringstream difference;
        std::ostringstream pair;
        // The subtraction is unsigned and would wrap if lastSr were the later one. Compact NTP
        // counts 1/65536 s, so a difference of 32768 prints as 500 ms.
        if (last && last->compactNtp >= block.lastSr) {
            difference << (uint64_t{last->compactNtp - block.lastSr} * 1000 >> 16) << "ms";
        } else {
            difference << "N/A";
        }
        if (last) {
            pair << "LastTimestamps[NTP=" << last->compactNtp << ", Local=@"
                 << last->localTime.time_since_epoch().count() << "us]";
        } else {
            pair << "N/A";
        }
        TAVRIN_LOG_THROTTLED_SITE(logger_, Warn, kWarningInterval)
            << "Received a receiver report that we couldn't generate a sender report sent time from with difference ["
            << difference.str() << "] in NTP timestamps [" << pair.str() << "]: " << packet;
        return boost::none;
    }
    // Also in units of 1/65536 s: 16384 becomes 250000 us. The widening to 64 bits matters, as the
    // product overflows 32 bits from 4295 units, about 66 ms.
    const int64_t delay = static_cast<int64_t>(uint64_t{block.delaySinceLastSr} * 1000000 >> 16);
    // With now at 1300000 us, a report sent at 1000000 us and a delay of 250000 us, the round trip
    // is 50000 us.
    const int64_t roundTripTime = now.time_since_epoch().count() - (sentAt.time_since_epoch().count() + delay);
    if (roundTripTime < kMinimumRoundTripTimeMicroseconds) {
        TAVRIN_LOG_THROTTLED_SITE(logger_, Warn, kWarningInterval)
            << "Round trip time [" << roundTripTime << "us] is less than [-500] ms for packet: " << packet;
        return boost::none;
    }
    // A slightly negative result that passed the limit above counts as zero.
    return std::max<int64_t>(roundTripTime, 0);
}

ReceiverReport RtcpReceiverReportExtendedStatisticsCalculator::GenerateExtendedReceiverReport(
    rtp::SubscriptionStreamIdentifier subscription, const std::shared_ptr<parsing::RtcpReceiverReportPacket>& packet,
    const parsing::RtcpReportPacketReportBlock& block, const environment::ITimeProvider::SteadyClockTimePoint& now) {
    ReceiverReport report;
    report.subscriptionStreamId = subscription.GetValue();
    report.senderSsrc = packet->GetSenderSsrc().ssrcIdentifier;
    report.mediaSsrc = block.mediaSsrc;
    report.fractionLost = block.fractionLost;
    // Signed on the wire (RFC 3550 section 6.4.1): duplicates can make it negative.
    report.cumulativeNumberOfPacketsLost =
        static_cast<uint32_t>(std::max<int32_t>(block.cumulativeNumberOfPacketsLost, 0));
    report.extendedHighestSequenceNumberReceived = block.extendedHighestSequenceNumberReceived;
    report.interarrivalJitter = std::chrono::milliseconds(JitterMilliseconds(block.interarrivalJitter));
    report.senderReportCompactNtpTimeStamp = block.lastSr;
    report.delaySinceLastSr = block.delaySinceLastSr;

    const boost::optional<int64_t> roundTripTime = RoundTripTime(*packet, block, now);
    if (!mediaSsrc_) {
        mediaSsrc_ = rtp::parsing::RtpSsrc(block.mediaSsrc);
    }
    bool valid = roundTripTime.has_value();
    if (*mediaSsrc_ != block.mediaSsrc) {
        TAVRIN_LOG_THROTTLED_SITE(logger_, Warn, kWarningInterval)
            << "The ssrc of the incoming receiver report [" << block.mediaSsrc
            << "] should match the ssrc of this class [" << mediaSsrc_->GetValue() << "].";
        valid = false;
    }
    // Returning here leaves the averages and previousCumulativeLoss_ alone, so the next valid
    // report counts its new losses across the gap.
    if (!valid) {
        TAVRIN_LOG_THROTTLED_SITE(logger_, Info, kInvalidLineInterval) << "< RR (invalid) [" << *packet << "]";
        return report;
    }

    const double fraction = block.fractionLost / 256.0;
    const int64_t cumulative = block.cumulativeNumberOfPacketsLost;
    // Uses the signed wire value, not the clamped one in the report. The first valid report
    // compares with 0, so its whole total counts as new.
    const int64_t newlyLost = cumulative - previousCumulativeLoss_.value_or(0);
    // Tones down the fraction when few packets were lost. With a fraction of 0.25, one new loss
    // gives 0.005 and ten give 0.23; at a hundred the formula yields 0.2525, and the minimum keeps
    // 0.25. Without new losses the fraction stands.
    const double lossRate =
        newlyLost > 0 ? std::min(fraction, fraction - fraction / static_cast<double>(newlyLost) + 0.005) : fraction;
    const auto time = math::IIntervalExponentialMovingAverage<double>::TimePoint(now.time_since_epoch());
    roundTripTimes_->Update(*roundTripTime, time);
    // Added before the average is read, so the bandwidth below already reflects this block. It
    // combines the current round trip with the averaged loss.
    lossRateAverage_->Add(lossRate, time);
    const double averageLossRate = lossRateAverage_->GetAverage().value_or(0.0);
    const uint64_t availableBandwidth =
        bandwidthCalculator_->CalculateAvailableBandwidth(Microseconds(*roundTripTime), averageLossRate);

    const auto& average = roundTripTimes_->GetAverageRoundTripTime();
    ReceiverReportRoundTripTimeStatistics statistics;
    statistics.roundTripTime = Microseconds(roundTripTimes_->GetMostRecentRoundTripTime());
    statistics.minimumRoundTripTime = Microseconds(roundTripTimes_->GetMinimumRoundTripTime().value_or(0));
    statistics.maximumRoundTripTime = Microseconds(roundTripTimes_->GetMaximumRoundTripTime().value_or(0));
    statistics.roundTripTimeAverage = Microseconds(Round(average.GetAverage().value_or(0.0)));
    statistics.roundTripTimeStdDeviation = Microseconds(Round(average.GetStandardDeviation().value_or(0.0)));
    statistics.sampleCount = average.GetSampleCount();
    // Setting this field is what lets the manager store the report.
    report.roundTripTimeStatistics = statistics;
    report.lossRate = lossRate;
    report.averageLossRate = averageLossRate;
    report.availableBandwidth = availableBandwidth;
    previousCumulativeLoss_ = cumulative;

    // Decides only whether the summary line is logged; the report is complete and the state
    // updated by now.
    if (!summaryThrottles_.ShouldLog(lossRate, report.cumulativeNumberOfPacketsLost,
                                     std::chrono::duration_cast<std::chrono::milliseconds>(report.interarrivalJitter),
                                     std::chrono::milliseconds(statistics.roundTripTime.count() / 1000),
                                     averageLossRate, availableBandwidth)) {
        return report;
    }
    TAVRIN_LOG(logger_, Info) << "< RR SenderSSRC[" << report.senderSsrc << "] "
                              << "MediaSsrc[" << report.mediaSsrc << "] "
                              << "LastSR[" << report.senderReportCompactNtpTimeStamp << "] "
                              << "ExtndHiSeqNr[" << report.extendedHighestSequenceNumberReceived << "] "
                              << "FrctnLost[" << lossRate << "] "
                              << "Cum#ofPcktsLost[" << report.cumulativeNumberOfPacketsLost << "] "
                              << "Jitter[" << report.interarrivalJitter.count() << "ms] "
                              << "RTT[" << statistics.roundTripTime.count() / 1000
                              << "ms:" << statistics.minimumRoundTripTime.count() / 1000 << "ms/"
                              << statistics.roundTripTimeAverage.count() / 1000 << "ms("
                              << statistics.roundTripTimeStdDeviation.count() / 1000 << "ms)/"
                              << statistics.maximumRoundTripTime.count() / 1000 << "ms] "
                              << "LossRate[" << averageLossRate << "] "
                              << "AvailBw[" << availableBandwidth / 1000 << "kbps]";
    return report;
}

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
