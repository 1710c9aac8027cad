/*
 * Keeps the latest extended receiver report for each pair of subscription and SSRC. A report is
 * flattened into a new record, the key's statistics object is found or made under the mutex, and
 * the record is handed to that object after the lock is released. Readers get the same shared
 * object, so later reports for the key reach it too.
 */
#include "Rtcp/RtcpReceiverReportExtendedStatisticsStore.h"

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace {

// Subscription in the upper 32 bits, SSRC in the lower: subscription 2 with SSRC 5 gives
// 0x0000000200000005. The cast comes before the shift because shifting a 32-bit value by 32 is
// undefined.
uint64_t Key(rtp::SubscriptionStreamIdentifier subscription, uint32_t ssrc) {
    return (static_cast<uint64_t>(subscription.GetValue()) << 32) | ssrc;
}

}  // namespace

bool RtcpReceiverReportExtendedStatisticsStore::TrySetLatestReport(
    rtp::SubscriptionStreamIdentifier subscription, const ReceiverReport& report,
    const environment::ITimeProvider::SteadyClockTimePoint& at) {
    auto record = std::make_shared<RtcpReceiverReportExtendedStatisticsRecord>();
    record->ssrc = report.mediaSsrc;
    record->fractionLost = report.fractionLost;
    record->cumulativeNumberOfPacketsLost = report.cumulativeNumberOfPacketsLost;
    record->extendedHighestSequenceNumberReceived = report.extendedHighestSequenceNumberReceived;
    record->interarrivalJitter = report.interarrivalJitter.count();
    record->lastSenderReport = report.senderReportCompactNtpTimeStamp;
    record->delaySinceLastSenderReport = report.delaySinceLastSr;
    record->timeStamp = at;
    // An absent loss rate is stored as 0, so a reader of the record cannot tell it from a real
    // rate of 0; the bandwidth below is treated alike.
    record->lossRate = report.lossRate.value_or(0.0);
    // Without round-trip statistics these fields keep the values a new record starts with.
    if (report.roundTripTimeStatistics) {
        const auto& times = *report.roundTripTimeStatistics;
        record->roundTripTime = times.roundTripTime.count();
        record->minimumRoundTripTime = times.minimumRoundTripTime.count();
        record->maximumRoundTripTime = times.maximumRoundTripTime.count();
        record->roundTripTimeAverage = times.roundTripTimeAverage.count();
        record->roundTripTimeStdDeviation = times.roundTripTimeStdDeviation.count();
        record->roundTripTimeSampleCount = times.sampleCount;
    }
    record->availableBandwidth = report.availableBandwidth.value_or(0);

    std::shared_ptr<RtcpReceiverReportExtendedStatistics> statistics;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const uint64_t key = Key(subscription, report.mediaSsrc);
        auto found = statistics_.find(key);
        if (found == statistics_.end()) {
            // Only a new key is refused at 256 entries; known keys go on being updated. Entries
            // are not removed, so a refused key stays refused.
            if (statistics_.size() >= kMaximumKeys) {
                return false;
            }
            found = statistics_.emplace(key, std::make_shared<RtcpReceiverReportExtendedStatistics>()).first;
        }
        // The copied pointer keeps the object alive once the mutex is released.
        statistics = found->second;
    }
    statistics->SetStatisticsRecord(record);
    return true;
}

std::shared_ptr<const RtcpReceiverReportExtendedStatistics> RtcpReceiverReportExtendedStatisticsStore::TryGetStatistics(
    rtp::SubscriptionStreamIdentifier subscription, uint32_t ssrc) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = statistics_.find(Key(subscription, ssrc));
    return found == statistics_.end() ? nullptr : found->second;
}

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
