#include "Rtcp/ReceiverReportGenerator.h"

#include "Common/Logging/LogStatement.h"
#include "Protocol/Rtcp/Parsing/RtcpReceiverReportPacketBuilder.h"
#include "Rtcp/ReceiverReportCalculator.h"

#include <algorithm>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace {

constexpr uint64_t kFirstSequenceNumberCycle = 65536;

}  // namespace

ReceiverReportGenerator::ReceiverReportGenerator(
    const parsing::RtcpSenderSsrc& senderSsrc, const std::shared_ptr<RtpStatisticsManagerType>& rtpStatisticsManager,
    const std::shared_ptr<RtcpStatisticsManagerType>& rtcpStatisticsManager,
    const std::shared_ptr<const rtp::RtpStatisticsKeyLookup>& keyLookup,
    const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
    const std::shared_ptr<logging::Logger>& logger)
    : senderSsrc_(senderSsrc),
      rtpStatisticsManager_(rtpStatisticsManager),
      rtcpStatisticsManager_(rtcpStatisticsManager),
      keyLookup_(keyLookup),
      timeProvider_(timeProvider),
      logger_(logger),
      debugLineThrottle_(timeProvider, 1, 2, 2, 10) {}

bool ReceiverReportGenerator::TryGenerateReceiverReport(
    const std::shared_ptr<parsing::RtcpSenderReportPacket>& senderReport,
    std::shared_ptr<parsing::RtcpReceiverReportPacket>* receiverReport) {
    TAVRIN_ASSERT_SAME_THREAD_FOR(threadAsserter_, "TryGenerateReceiverReport");
    boost::optional<double> rate;
    if (logger_->PassesPrefilter(logging::LogLevel::Debug) && debugLineThrottle_.ShouldLog(&rate)) {
        TAVRIN_LOG(logger_, Debug) << "Received a SR with the following report blocks: " <<
            [&senderReport] {
                std::ostringstream blocks;
                const char* separator = "";
                for (const auto& block : senderReport->GetReportBlocks()) {
                    blocks << separator << *block;
                    separator = ", ";
                }
                return blocks.str();
            }() << " -- rate throttle at ["
                                   << *rate << "] logs per second over the last [1s]";
    }

    const rtp::parsing::RtpSsrc ssrc(senderReport->GetSenderSsrc().ssrcIdentifier);
    std::shared_ptr<rtp::RtpStatistics> statistics;
    if (!TryGetRtpStatistics(ssrc, &statistics)) {
        return false;
    }
    std::shared_ptr<rtp::RtpStatisticsRecord> record;
    if (!statistics->TryGetStatisticsRecord(&record)) {
        return false;
    }
    std::shared_ptr<RtcpSenderReportStatistics> senderReports;
    std::shared_ptr<RtcpReceiverReportStatistics> receiverReports;
    if (!TryGetSenderReportStatistics(ssrc, &senderReports) ||
        !TryGetReceiverReportStatistics(ssrc, &receiverReports)) {
        return false;
    }
    const auto lastSr = senderReports->GetSenderReportStatisticsRecord();
    if (!lastSr) {
        return false;
    }
    const auto now = timeProvider_->GetSteadyClockTimePoint();
    const int64_t cumulativeLost = ReceiverReportCalculator::CalculateLostPacketCount(record);
    const auto& previous = previousRecords_[ssrc.GetValue()];

    auto block = std::make_shared<parsing::RtcpReportPacketReportBlock>();
    block->mediaSsrc = ssrc.GetValue();
    block->fractionLost = ReceiverReportCalculator::CalculateFractionLost(*record, previous);
    // The field is signed 24 bits: a count beyond it is clamped, never wrapped (RFC 3550 A.3).
    block->cumulativeNumberOfPacketsLost = static_cast<int32_t>(
        std::min<int64_t>(cumulativeLost, parsing::RtcpReportPacketReportBlock::kMaximumCumulativeNumberOfPacketsLost));
    // The extended numbering starts its first cycle at 65536; the RFC's at 0.
    block->extendedHighestSequenceNumberReceived =
        static_cast<uint32_t>(record->highestSequenceNumber >= kFirstSequenceNumberCycle
                                  ? record->highestSequenceNumber - kFirstSequenceNumberCycle
                                  : 0);
    block->interarrivalJitter = record->interarrivalJitterScaled >> 4;
    block->lastSr = static_cast<uint32_t>(lastSr->NtpTimestamp >> 16);
    // A difference beyond 64 bits (a record without a time) gives no delay rather than a wrapped one.
    int64_t elapsed = 0;
    if (__builtin_sub_overflow(now.time_since_epoch().count(), lastSr->PayloadTimestamp, &elapsed)) {
        elapsed = 0;
    }
    block->delaySinceLastSr = ReceiverReportCalculator::CalculateDelaySinceLastSenderReport(elapsed);

    auto statisticsRecord = std::make_shared<RtcpReceiverReportStatisticsRecord>();
    statisticsRecord->ssrc = block->mediaSsrc;
    statisticsRecord->fractionLost = block->fractionLost;
    statisticsRecord->cumulativeNumberOfPacketsLost = static_cast<uint64_t>(cumulativeLost);
    statisticsRecord->extendedHighestSequenceNumberReceived = block->extendedHighestSequenceNumberReceived;
    statisticsRecord->interarrivalJitter = record->interarrivalJitterMilliseconds;
    statisticsRecord->lastSenderReport = block->lastSr;
    statisticsRecord->delaySinceLastSenderReport = block->delaySinceLastSr;
    statisticsRecord->timeStamp = now;
    receiverReports->SetStatisticsRecord(statisticsRecord);

    *receiverReport =
        parsing::RtcpReceiverReportPacketBuilder().WithSenderSsrc(senderSsrc_).AddReportBlock(block).Build();
    previousRecords_[ssrc.GetValue()] = record;
    return true;
}

bool ReceiverReportGenerator::TryGetRtpStatistics(const rtp::parsing::RtpSsrc& ssrc,
                                                  std::shared_ptr<rtp::RtpStatistics>* statistics) {
    const auto cached = rtpStatistics_.find(ssrc.GetValue());
    if (cached != rtpStatistics_.end()) {
        *statistics = cached->second;
        return true;
    }
    const auto key = keyLookup_->TryGetKey(ssrc);
    if (!key || !rtpStatisticsManager_->TryGetStatistics(rtp::StatisticsType::Incoming, *key, statistics)) {
        return false;
    }
    rtpStatistics_[ssrc.GetValue()] = *statistics;
    previousRecords_[ssrc.GetValue()].reset();
    return true;
}

bool ReceiverReportGenerator::TryGetSenderReportStatistics(const rtp::parsing::RtpSsrc& ssrc,
                                                           std::shared_ptr<RtcpSenderReportStatistics>* statistics) {
    const auto cached = senderReportStatistics_.find(ssrc.GetValue());
    if (cached != senderReportStatistics_.end()) {
        *statistics = cached->second;
        return true;
    }
    const auto key = keyLookup_->TryGetKey(ssrc);
    if (!key ||
        !rtcpStatisticsManager_->TryGetSenderReportStatistics(rtp::StatisticsType::Incoming, *key, statistics)) {
        return false;
    }
    senderReportStatistics_[ssrc.GetValue()] = *statistics;
    return true;
}

bool ReceiverReportGenerator::TryGetReceiverReportStatistics(
    const rtp::parsing::RtpSsrc& ssrc, std::shared_ptr<RtcpReceiverReportStatistics>* statistics) {
    const auto cached = receiverReportStatistics_.find(ssrc.GetValue());
    if (cached != receiverReportStatistics_.end()) {
        *statistics = cached->second;
        return true;
    }
    const auto key = keyLookup_->TryGetKey(ssrc);
    if (!key ||
        !rtcpStatisticsManager_->TryGetReceiverReportStatistics(rtp::StatisticsType::Outgoing, *key, statistics)) {
        return false;
    }
    receiverReportStatistics_[ssrc.GetValue()] = *statistics;
    return true;
}

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
