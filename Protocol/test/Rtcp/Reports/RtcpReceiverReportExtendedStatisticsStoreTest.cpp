// The latest complete receiver report of each subscription and SSRC: its figures as the record,
// one record per key replaced by the next report, and a bounded number of keys.
#include "Rtcp/RtcpReceiverReportExtendedStatisticsStore.h"

#include <gtest/gtest.h>

#include <chrono>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace {

// Stores hand-made reports and reads them back as records. Complete fills in the round-trip times,
// loss rate and bandwidth along with the plain fields, and lets a test vary SSRC and round-trip
// time, so the round-trip time tells which report a record came from. The key is the pair of
// subscription and SSRC. The number of pairs is limited by kMaximumKeys, and a report for a new
// pair past that limit is turned down with a false return.
ReceiverReport Complete(uint32_t ssrc, std::chrono::microseconds roundTripTime) {
    ReceiverReport report;
    report.mediaSsrc = ssrc;
    report.fractionLost = 12;
    report.cumulativeNumberOfPacketsLost = 5;
    report.extendedHighestSequenceNumberReceived = 1099;
    report.interarrivalJitter = std::chrono::milliseconds(7);
    report.senderReportCompactNtpTimeStamp = 0x7700051e;
    report.delaySinceLastSr = 98304;
    ReceiverReportRoundTripTimeStatistics times;
    times.roundTripTime = roundTripTime;
    times.minimumRoundTripTime = std::chrono::microseconds(1000);
    times.maximumRoundTripTime = std::chrono::microseconds(300000);
    times.roundTripTimeAverage = std::chrono::microseconds(150000);
    times.roundTripTimeStdDeviation = std::chrono::microseconds(2000);
    times.sampleCount = 3;
    report.roundTripTimeStatistics = times;
    report.lossRate = 0.05;
    report.availableBandwidth = 1200000;
    return report;
}

TEST(RtcpReceiverReportExtendedStatisticsStoreTest, KeepsTheLatestReportOfEachSubscriptionAndSsrc) {
    RtcpReceiverReportExtendedStatisticsStore store;
    const environment::ITimeProvider::SteadyClockTimePoint at(std::chrono::microseconds(5000000));
    // An unknown key gives a null pointer, not an empty statistics object.
    EXPECT_EQ(store.TryGetStatistics(rtp::SubscriptionStreamIdentifier(7), 11), nullptr);
    ASSERT_TRUE(store.TrySetLatestReport(rtp::SubscriptionStreamIdentifier(7),
                                         Complete(11, std::chrono::microseconds(150000)), at));
    // Same key as the report before, so it overwrites 150000 with 90000. The one after it has the
    // same SSRC under subscription 8 and must leave this record alone.
    ASSERT_TRUE(store.TrySetLatestReport(rtp::SubscriptionStreamIdentifier(7),
                                         Complete(11, std::chrono::microseconds(90000)), at));
    ASSERT_TRUE(store.TrySetLatestReport(rtp::SubscriptionStreamIdentifier(8),
                                         Complete(11, std::chrono::microseconds(40000)), at));

    const auto statistics = store.TryGetStatistics(rtp::SubscriptionStreamIdentifier(7), 11);
    ASSERT_NE(statistics, nullptr);
    std::shared_ptr<const RtcpReceiverReportExtendedStatisticsRecord> record;
    ASSERT_TRUE(statistics->TryGetStatisticsRecord(&record));
    EXPECT_EQ(record->ssrc, 11u);
    EXPECT_EQ(record->fractionLost, 12);
    EXPECT_EQ(record->cumulativeNumberOfPacketsLost, 5u);
    EXPECT_EQ(record->extendedHighestSequenceNumberReceived, 1099u);
    // The report holds a duration of 7 ms, the record the bare number of milliseconds; the
    // round-trip times likewise become counts of microseconds.
    EXPECT_EQ(record->interarrivalJitter, 7);
    EXPECT_EQ(record->lastSenderReport, 0x7700051eu);
    // Kept in the raw units of 1/65536 s: 98304 is 1.5 s and isn't converted here.
    EXPECT_EQ(record->delaySinceLastSenderReport, 98304u);
    EXPECT_EQ(record->timeStamp, at);
    EXPECT_DOUBLE_EQ(record->lossRate, 0.05);
    EXPECT_EQ(record->roundTripTime, 90000) << "the later report replaced the earlier";
    EXPECT_EQ(record->minimumRoundTripTime, 1000);
    EXPECT_EQ(record->maximumRoundTripTime, 300000);
    EXPECT_EQ(record->roundTripTimeAverage, 150000);
    EXPECT_EQ(record->roundTripTimeStdDeviation, 2000);
    EXPECT_EQ(record->roundTripTimeSampleCount, 3u);
    EXPECT_EQ(record->availableBandwidth, 1200000u);
    ASSERT_TRUE(store.TryGetStatistics(rtp::SubscriptionStreamIdentifier(8), 11)->TryGetStatisticsRecord(&record));
    EXPECT_EQ(record->roundTripTime, 40000) << "another subscription's own";
}

TEST(RtcpReceiverReportExtendedStatisticsStoreTest, ANewKeyBeyondTheBoundIsRefusedAndKnownOnesStillUpdate) {
    RtcpReceiverReportExtendedStatisticsStore store;
    const environment::ITimeProvider::SteadyClockTimePoint at(std::chrono::microseconds(1));
    // Fills the store to its limit with SSRCs 0 to kMaximumKeys - 1 under subscription 1; the last
    // of them must still be accepted.
    for (uint32_t ssrc = 0; ssrc < RtcpReceiverReportExtendedStatisticsStore::kMaximumKeys; ++ssrc) {
        ASSERT_TRUE(store.TrySetLatestReport(rtp::SubscriptionStreamIdentifier(1),
                                             Complete(ssrc, std::chrono::microseconds(1)), at));
    }
    // SSRC 0 is already known under subscription 1, yet subscription 2 makes it a new pair, so it
    // is refused and nothing is left behind for it.
    EXPECT_FALSE(
        store.TrySetLatestReport(rtp::SubscriptionStreamIdentifier(2), Complete(0, std::chrono::microseconds(1)), at));
    EXPECT_EQ(store.TryGetStatistics(rtp::SubscriptionStreamIdentifier(2), 0), nullptr);
    // Replacing a record adds no key, so a full store still takes it.
    EXPECT_TRUE(
        store.TrySetLatestReport(rtp::SubscriptionStreamIdentifier(1), Complete(0, std::chrono::microseconds(2)), at));
}

}  // namespace
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
