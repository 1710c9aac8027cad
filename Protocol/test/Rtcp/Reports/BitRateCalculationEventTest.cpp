// The receivers' feedback of a sent stream on a fake clock: the per-receiver store with its orders
// and expiry, and the calculation event's records (percentile positions, round-trip-time counts
// and statistics, TMMBR and override, network type, delivery order across threads).
#include "BitRateFeedbackTestDoubles.h"
#include "Common/Disposable/DisposableFactory.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Common/Observable/ObservableFactory.h"
#include "Common/System/TavrinException.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "CommonTest/SettableTimeProvider.h"
#include "Rtcp/BitRateCalculationEvent.h"
#include "Rtcp/RtcpReceiverReportAndTmmbrManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;
using Manager = IRtcpReceiverReportAndTmmbrManager;
using Data = bitrate::IBitRateCalculationEvent::BitRateCalculationData;

// Reports, requests and the event under test all carry this one media SSRC. The store accepts
// reports for a single media SSRC, so a test that wants a mismatch changes the field itself.
constexpr uint32_t kMediaSsrc = 0x5000;
constexpr uint64_t kNone = bitrate::BitRateSummary::kNoLimit;

// Builds a report whose sort keys follow from the arguments: the deviation is rttMs minus
// averageMs, and dividing it by stdDevMs gives the distance in standard deviations. An omitted
// bandwidth stays unset instead of zero, because zero would be a real and very low limit.
ReceiverReport Report(uint32_t subscription, uint32_t sender, int64_t rttMs, int64_t averageMs,
                      boost::optional<uint64_t> bandwidth = boost::none, int64_t stdDevMs = 0) {
    ReceiverReport report;
    report.subscriptionStreamId = subscription;
    report.senderSsrc = sender;
    report.mediaSsrc = kMediaSsrc;
    ReceiverReportRoundTripTimeStatistics statistics;
    statistics.roundTripTime = milliseconds(rttMs);
    statistics.roundTripTimeAverage = milliseconds(averageMs);
    statistics.roundTripTimeStdDeviation = milliseconds(stdDevMs);
    report.roundTripTimeStatistics = statistics;
    report.availableBandwidth = bandwidth;
    return report;
}

// The initialiser is positional, so it depends on the field order of the request type.
// Subscription and sender together form the key under which the request joins a report from the
// same receiver.
TemporaryMaximumMediaStreamBitRateRequest Tmmbr(uint32_t subscription, uint32_t sender, uint64_t bitRate) {
    return TemporaryMaximumMediaStreamBitRateRequest{subscription, sender, kMediaSsrc, bitRate, 40};
}

// Walks the index chosen by Tag and returns the sender SSRCs in that order. The sender alone
// stands for the record in the result, so a test that compares orders has to give its receivers
// distinct sender SSRCs.
template <typename Tag>
std::vector<uint32_t> Order(const Manager& manager) {
    std::vector<uint32_t> senders;
    for (const auto& record : manager.GetReports().get<Tag>()) {
        senders.push_back(record.senderSsrc);
    }
    return senders;
}

// The store is built without a media SSRC, so the first report has to fix it. The member order
// matters: manager_ is initialised from clock_ and logger_ and has to be declared after them.
class RtcpReceiverReportAndTmmbrManagerTest : public ::testing::Test {
protected:
    std::shared_ptr<tavrin::test::SettableTimeProvider> clock_ =
        std::make_shared<tavrin::test::SettableTimeProvider>(0);
    std::shared_ptr<logging::Logger> logger_ = std::make_shared<logging::Logger>("RR", boost::none, false);
    RtcpReceiverReportAndTmmbrManager manager_{boost::none, clock_, logger_};
};

// The values for a missing report decide where a record with only a request sorts: UINT64_MAX puts
// it last by bandwidth, -1 puts it first by round-trip time, and 0 puts it between negative and
// positive deviations.
TEST_F(RtcpReceiverReportAndTmmbrManagerTest, ARequestAloneHasTheAbsentReportKeys) {
    manager_.AddTmmbr(Tmmbr(1, 10, 500000));
    ASSERT_EQ(manager_.GetReports().size(), 1u);
    const ReceiverReportsRecord& record = *manager_.GetReports().begin();
    EXPECT_EQ(record.GetAvailableBandwidth(), UINT64_MAX);
    EXPECT_EQ(record.GetLastRoundTripTime(), microseconds(-1));
    EXPECT_EQ(record.GetAverageRoundTripTime(), -1.0);
    EXPECT_EQ(record.GetDeviationOfLastRoundTripTimeFromAverageRoundTripTime(), 0.0);
    EXPECT_EQ(record.GetStdDevOfLastRoundTripTimeFromAverageRoundTripTime(), 0.0);
    EXPECT_EQ(record.GetTemporaryMaximumMediaBitRate(), 500000u);
}

// Report and request of one receiver share a record but carry separate times. The report is stored
// at 0 ms, the request at 5 ms, and the second report at 10 ms replaces the first without touching
// the request.
TEST_F(RtcpReceiverReportAndTmmbrManagerTest, EachPartKeepsItsTimeWhenTheOtherIsReplaced) {
    manager_.AddReceiverReport(Report(1, 10, 50, 40));
    clock_->Advance(milliseconds(5));
    manager_.AddTmmbr(Tmmbr(1, 10, 700000));
    clock_->Advance(milliseconds(5));
    manager_.AddReceiverReport(Report(1, 10, 60, 40));
    const ReceiverReportsRecord& record = *manager_.GetReports().begin();
    EXPECT_EQ(manager_.GetReports().size(), 1u);
    EXPECT_EQ(record.receiverReport->receiverReportTime.time_since_epoch(), milliseconds(10));
    EXPECT_EQ(record.tmmbr->tmmbrTime.time_since_epoch(), milliseconds(5));
    EXPECT_EQ(record.GetLastRoundTripTime(), milliseconds(60));
    // With the report at 10 ms and the request at 5 ms, the last update is 5 ms. A record
    // therefore counts as being as old as its older part.
    EXPECT_EQ(record.GetLastUpdate().time_since_epoch(), milliseconds(5)) << "the earlier of the two";

    clock_->Advance(milliseconds(5));
    manager_.AddTmmbr(Tmmbr(1, 10, 800000));
    EXPECT_EQ(manager_.GetReports().begin()->receiverReport->receiverReportTime.time_since_epoch(), milliseconds(10));
    EXPECT_EQ(manager_.GetReports().begin()->GetTemporaryMaximumMediaBitRate(), 800000u);
}

TEST_F(RtcpReceiverReportAndTmmbrManagerTest, OrdersAscendWithTheLatestUpdateLastAmongEquals) {
    // Senders 1 to 3 have reports and sender 4 has only a request, so each order below also shows
    // where the absent values land. Sender 3 shows the floor at work: its 5 ms deviation is raised
    // to 10 ms, which makes 100 ms count as 10 sd instead of 20.
    manager_.AddReceiverReport(Report(1, 1, 300, 100, 900000, 50));  // deviation 200 ms, 4 sd
    manager_.AddReceiverReport(Report(1, 2, 100, 120, 400000));      // -20 ms, -2 sd (10 ms floor)
    manager_.AddReceiverReport(Report(1, 3, 200, 100, 400000, 5));   // 100 ms, 10 sd
    manager_.AddTmmbr(Tmmbr(2, 4, 300000));                          // no report
    // Senders 2 and 3 tie at 400000 and stand in the order they were added. Sender 1 follows with
    // 900000, and sender 4 comes last because its missing bandwidth reads as UINT64_MAX.
    EXPECT_EQ(Order<Manager::ByAvailableBandwidth>(manager_), (std::vector<uint32_t>{2, 3, 1, 4}));
    EXPECT_EQ(Order<Manager::ByLastRoundTripTime>(manager_), (std::vector<uint32_t>{4, 2, 3, 1}));
    EXPECT_EQ(Order<Manager::ByAverageRoundTripTime>(manager_), (std::vector<uint32_t>{4, 1, 3, 2}));
    // The keys are -20 ms for sender 2, 0 for sender 4 without a report, 100 ms for sender 3 and
    // 200 ms for sender 1. Measured in standard deviations, senders 1 and 3 change places, with 4
    // against 10.
    EXPECT_EQ(Order<Manager::ByDeviationOfLastRoundTripTimeFromAverageRoundTripTime>(manager_),
              (std::vector<uint32_t>{2, 4, 3, 1}));
    EXPECT_EQ(Order<Manager::ByStdDevOfLastRoundTripTimeFromAverageRoundTripTime>(manager_),
              (std::vector<uint32_t>{2, 4, 1, 3}));
    // Sender 4 has the one real request. The other three share the value for a missing request,
    // sort after it and keep their order of arrival.
    EXPECT_EQ(Order<Manager::ByTemporaryMaximumMediaBitRate>(manager_), (std::vector<uint32_t>{4, 1, 2, 3}));

    // The same values are stored again, so no key changes. The record still has to move within its
    // group of equals, from 2, 3 to 3, 2.
    manager_.AddReceiverReport(Report(1, 2, 100, 120, 400000));
    EXPECT_EQ(Order<Manager::ByAvailableBandwidth>(manager_), (std::vector<uint32_t>{3, 2, 1, 4}))
        << "the updated record moves behind its equal";
}

// Receivers 1 and 2 report at 10 s, receiver 3 at 20 s, and receiver 1 sends a request at 30 s.
// With a threshold of 20 s, parts from before it go and a part from exactly 20 s stays.
TEST_F(RtcpReceiverReportAndTmmbrManagerTest, ExpiryDropsOldPartsAndKeepsThoseAtTheThreshold) {
    clock_->Advance(std::chrono::seconds(10));
    manager_.AddReceiverReport(Report(1, 1, 50, 50));
    manager_.AddReceiverReport(Report(1, 2, 50, 50));
    clock_->Advance(std::chrono::seconds(10));
    manager_.AddReceiverReport(Report(1, 3, 50, 50));
    clock_->Advance(std::chrono::seconds(10));
    manager_.AddTmmbr(Tmmbr(1, 1, 500000));

    const ReceiverReportsRecord::TimePoint threshold(std::chrono::seconds(20));
    // The result counts records that lost something, not just records removed. Receiver 1 survives
    // through its request from 30 s but still adds one to the count.
    EXPECT_EQ(manager_.Expire(threshold), 2u) << "receiver 1 loses its report, receiver 2 its record";
    EXPECT_EQ(Order<Manager::BySubscriptionStreamIdAndSsrc>(manager_), (std::vector<uint32_t>{1, 3}));
    const auto& byKey = manager_.GetReports().get<Manager::BySubscriptionStreamIdAndSsrc>();
    EXPECT_FALSE(byKey.begin()->receiverReport);
    EXPECT_TRUE(byKey.begin()->tmmbr);
    EXPECT_EQ(manager_.Expire(threshold), 0u) << "the report at the threshold stays";

    // The arguments are the subscription and the sender SSRC, the same pair as the record's key.
    // The second call finds nothing and reports that with false, not with an error.
    EXPECT_TRUE(manager_.RemoveEntry(1, 3));
    EXPECT_FALSE(manager_.RemoveEntry(1, 3));
}

TEST_F(RtcpReceiverReportAndTmmbrManagerTest, TheFirstReportFixesTheMediaSsrc) {
    // This report is dropped, yet its media SSRC is already taken over: the next report, with a
    // different one, is refused although the store is still empty.
    ReceiverReport withoutStatistics = Report(1, 1, 50, 50);
    withoutStatistics.roundTripTimeStatistics = boost::none;
    manager_.AddReceiverReport(withoutStatistics);
    EXPECT_TRUE(manager_.GetReports().empty()) << "dropped without round-trip statistics";

    ReceiverReport other = Report(1, 2, 50, 50);
    other.mediaSsrc = kMediaSsrc + 1;
    // Has to exist before the mismatching report is added, so that the debug assertion is counted
    // as expected.
    tavrin::test::ExpectedDebugAssertions expected;
    manager_.AddReceiverReport(other);
    EXPECT_EQ(expected.Count(), 1u);
    EXPECT_TRUE(manager_.GetReports().empty());
    // A refused report does not change the fixed media SSRC, so a report with the original value
    // is still stored.
    manager_.AddReceiverReport(Report(1, 2, 50, 50));
    EXPECT_EQ(manager_.GetReports().size(), 1u);
}

// Tests drive the event through the fakes: origin_ triggers reports, requests and overrides, and
// notifier_ supplies network types. In the single-threaded tests the resulting record is in
// records_ as soon as the trigger returns, so they check without waiting.
class BitRateCalculationEventTest : public ::testing::Test {
protected:
    // Builds a new event with its own empty store and subscribes a recording handler. Records
    // count as valid for five seconds, which the expiry test relies on. A second call replaces
    // event_ and registration_ but leaves records_ and origin_ alone, so a test that calls it in a
    // loop resets those itself.
    void Create(uint64_t percentile, milliseconds threshold = milliseconds(100), double deviationFactor = 3.0) {
        event_ = BitRateCalculationEvent::CreateBitRateCalculationEvent(
            clock_,
            std::make_shared<RtcpReceiverReportAndTmmbrManager>(rtp::parsing::RtpSsrc(kMediaSsrc), clock_, logger_),
            rtp::parsing::RtpSsrc(kMediaSsrc), disposableFactory_, origin_, eventHandlerFactory_, notifier_,
            std::chrono::seconds(5), deviationFactor, threshold, statistics::Percentile{percentile}, logger_);
        registration_ = event_->RegisterBitRateCalculationEventHandler([this](const Data& data) {
            records_.push_back(data);
            return true;
        });
    }

    // Requires at least one record, since back() on an empty vector is undefined. Tests that
    // depend on a record having been raised assert the size first.
    const Data& Last() const { return records_.back(); }

    // The initialisers below use members declared above them, for example notifier_ needs
    // observableFactory_, which needs disposableFactory_. Reordering the declarations would pass
    // null pointers or unbuilt objects.
    std::shared_ptr<disposable::DisposableFactory> disposableFactory_ =
        std::make_shared<disposable::DisposableFactory>();
    std::shared_ptr<event::EventHandlerFactory> eventHandlerFactory_ =
        std::make_shared<event::EventHandlerFactory>(disposableFactory_);
    std::shared_ptr<observable::ObservableFactory> observableFactory_ = std::make_shared<observable::ObservableFactory>(
        std::make_shared<observable::ObservableUtilities>(disposableFactory_), disposableFactory_);
    std::shared_ptr<test::FakeOrigin> origin_ = std::make_shared<test::FakeOrigin>();
    std::shared_ptr<test::FakeNotifier> notifier_ = std::make_shared<test::FakeNotifier>(observableFactory_);
    std::shared_ptr<tavrin::test::SettableTimeProvider> clock_ =
        std::make_shared<tavrin::test::SettableTimeProvider>(0);
    std::shared_ptr<logging::Logger> logger_ = std::make_shared<logging::Logger>("BR", boost::none, false);
    std::shared_ptr<bitrate::IBitRateCalculationEvent> event_;
    std::unique_ptr<disposable::IDisposable> registration_;
    std::vector<Data> records_;
};

TEST_F(BitRateCalculationEventTest, NoReceiversRaiseARecordWithoutLimits) {
    Create(80);
    // An override without a value still triggers a calculation, and it is reported as removed even
    // though none was set before.
    origin_->overrides->Trigger(bitrate::BitRateOverride{});
    ASSERT_EQ(records_.size(), 1u);
    EXPECT_EQ(Last().Summary.ReceiverCount, 0u);
    EXPECT_EQ(Last().Summary.AvailableBitRate.BitsPerSecond, kNone);
    EXPECT_EQ(Last().Summary.MaximalTemporaryBitRate.BitsPerSecond, kNone);
    EXPECT_EQ(Last().Summary.OverrideBitRate.BitsPerSecond, bitrate::BitRateSummary::kOverrideRemoved);
    EXPECT_EQ(Last().Summary.MostRecentRoundTripTimes, bitrate::BitRateSummary::RoundTripTimeStatistics{});
    EXPECT_EQ(Last().SenderSsrc, 0u);
}

TEST_F(BitRateCalculationEventTest, ThePercentileChoosesTheNthSmallestLimit) {
    struct Case {
        uint64_t percentile;
        size_t receivers;
        // Receiver i (from 0) offers (i + 1) x 100 kbit/s, so position n gives (n + 1) x 100 kbit/s.
        uint64_t expected;
    };
    // The expected positions fit receivers x (100 - percentile) / 100, rounded down. For 80 and 9
    // receivers that is 1.8, so position 1 and 200000; for 80 and 10 it is 2 and 300000; for 100
    // it is position 0, the smallest limit.
    const std::vector<Case> cases = {
        {80, 1, 100000},  {80, 4, 100000},  {80, 5, 200000},   {80, 9, 200000}, {80, 10, 300000},
        {80, 14, 300000}, {80, 15, 400000}, {100, 15, 100000}, {0, 3, kNone},  // position 3 of 3: past the end, nothing
                                                                               // is taken
    };
    for (const Case& c : cases) {
        records_.clear();
        // A fresh origin for each case keeps these reports away from the previous event, which is
        // still alive until Create replaces it.
        origin_ = std::make_shared<test::FakeOrigin>();
        Create(c.percentile);
        for (size_t i = 0; i < c.receivers; ++i) {
            const uint32_t sender = static_cast<uint32_t>(100 + i);
            origin_->reports->Trigger(Report(1, sender, 50, 50, (i + 1) * 100000));
        }
        ASSERT_EQ(records_.size(), c.receivers);
        EXPECT_EQ(Last().Summary.AvailableBitRate.BitsPerSecond, c.expected) << c.percentile << "% of " << c.receivers;
        EXPECT_EQ(Last().Summary.ReceiverCount, c.receivers);
        if (c.expected != kNone) {
            // The sender has to be the receiver whose limit was taken: 200000 belongs to i = 1, so
            // 101 = 100 + 2 - 1. Without a limit there is no such receiver to compare.
            EXPECT_EQ(Last().SenderSsrc, 100 + c.expected / 100000 - 1);
        }
    }
}

TEST_F(BitRateCalculationEventTest, RoundTripTimeCountsAndStatistics) {
    Create(80, milliseconds(100));
    // Senders are numbered after their round-trip time in milliseconds, which makes the chosen
    // sender readable below. This one is 10 ms above its average, exactly 1 sd with the 10 ms
    // floor, and is not among the two counted as above average.
    origin_->reports->Trigger(Report(1, 30, 30, 20));    // within its average
    origin_->reports->Trigger(Report(1, 120, 120, 90));  // 30 ms above its average, 3 sd
    origin_->reports->Trigger(Report(1, 400, 400, 80));  // 320 ms above, 32 sd
    const auto& summary = Last().Summary;
    // 120 and 400 ms exceed the 100 ms threshold given to Create. The averages of 20, 90 and 80 ms
    // all stay below it, hence the zero further down.
    EXPECT_EQ(summary.ExcessiveRoundTripTimeCount, 2u);
    EXPECT_EQ(summary.AboveAverageRoundTripTimeCount, 2u);
    EXPECT_EQ(summary.OutlyingRoundTripTimeCount, 1u) << "3 sd is not above the factor 3";
    EXPECT_EQ(summary.ExcessiveAverageRoundTripTimeCount, 0u);
    EXPECT_EQ(summary.MostRecentRoundTripTimes.minimum, milliseconds(30));
    EXPECT_EQ(summary.MostRecentRoundTripTimes.maximum, milliseconds(400));
    // 550 ms / 3 is 183.333 ms, cut to whole microseconds.
    EXPECT_EQ(summary.MostRecentRoundTripTimes.average, microseconds(183333));
    // Sample standard deviation of 30, 120 and 400 ms.
    EXPECT_EQ(summary.MostRecentRoundTripTimes.standardDeviation, microseconds(192959));
    EXPECT_EQ(summary.MostRecentRoundTripTimes.count, 3u);
    EXPECT_EQ(summary.AverageRoundTripTimes.average, microseconds(63333));
    EXPECT_EQ(Last().SenderSsrc, 120u) << "no limit: the last receiver counted in the walks";

    origin_->tmmbrs->Trigger(Tmmbr(2, 7, 600000));
    EXPECT_EQ(records_.size(), 3u) << "a fourth receiver's TMMBR waits for the next report";
    // Repeats a known receiver, so the store stays at four records. The report triggers the
    // calculation that finally takes in the stored request.
    origin_->reports->Trigger(Report(1, 30, 30, 20));
    EXPECT_EQ(Last().Summary.MostRecentRoundTripTimes.minimum, microseconds(-1))
        << "a receiver without a report counts with -1 us";
    EXPECT_EQ(Last().Summary.MaximalTemporaryBitRate.BitsPerSecond, 600000u);
    // A request limit now exists, so its sender is named in place of the last receiver walked.
    EXPECT_EQ(Last().SenderSsrc, 7u);
}

TEST_F(BitRateCalculationEventTest, TmmbrAboveTheNoneValueIsNeverTakenAndManyDoNotCalculate) {
    Create(100);
    // The request is stored and raises a record, but its value lies above kNone, so the summary
    // keeps kNone and a zero timestamp.
    origin_->tmmbrs->Trigger(Tmmbr(1, 1, 5000000000ULL));
    ASSERT_EQ(records_.size(), 1u);
    EXPECT_EQ(Last().Summary.MaximalTemporaryBitRate.BitsPerSecond, kNone);
    EXPECT_EQ(Last().Summary.MaximalTemporaryBitRate.Timestamp, microseconds(0));

    origin_->tmmbrs->Trigger(Tmmbr(1, 2, 900000));
    origin_->tmmbrs->Trigger(Tmmbr(1, 3, 800000));
    origin_->tmmbrs->Trigger(Tmmbr(1, 4, 700000));
    // A request triggers a calculation while the store holds up to three receivers. The fourth is
    // stored silently, so the 700000 shows up only after the report below.
    EXPECT_EQ(records_.size(), 3u) << "the fourth receiver's TMMBR waits";
    clock_->Advance(milliseconds(10));
    origin_->reports->Trigger(Report(1, 5, 50, 50));
    EXPECT_EQ(Last().Summary.MaximalTemporaryBitRate.BitsPerSecond, 700000u);
}

// A withdrawal has its own value, different from kNone, so that listeners can tell the moment an
// override ends from a state without one. The calculation after it falls back to kNone.
TEST_F(BitRateCalculationEventTest, OverrideWithdrawalIsReportedOnce) {
    Create(80);
    const std::vector<std::pair<boost::optional<uint64_t>, uint64_t>> steps = {
        {uint64_t(300000), 300000},
        {boost::none, bitrate::BitRateSummary::kOverrideRemoved},
    };
    for (const auto& step : steps) {
        origin_->overrides->Trigger(bitrate::BitRateOverride{step.first});
        EXPECT_EQ(Last().Summary.OverrideBitRate.BitsPerSecond, step.second);
    }
    origin_->reports->Trigger(Report(1, 1, 50, 50));
    EXPECT_EQ(Last().Summary.OverrideBitRate.BitsPerSecond, kNone);
}

TEST_F(BitRateCalculationEventTest, NetworkTypeChangesCalculateOnlyWhenTheTypeChanges) {
    Create(80);
    // Unknown is also the type the event starts with, so this is no change and raises nothing.
    notifier_->types->OnNext(network::NetworkConnectionType::Unknown);
    EXPECT_TRUE(records_.empty());
    notifier_->types->OnNext(network::NetworkConnectionType::WiFi);
    ASSERT_EQ(records_.size(), 1u);
    EXPECT_EQ(Last().NetworkConnectionType, network::NetworkConnectionType::WiFi);
    notifier_->types->OnNext(network::NetworkConnectionType::WiFi);
    EXPECT_EQ(records_.size(), 1u);
    // A record caused by a report carries the type remembered from the last change.
    origin_->reports->Trigger(Report(1, 1, 50, 50));
    EXPECT_EQ(Last().NetworkConnectionType, network::NetworkConnectionType::WiFi);
}

TEST_F(BitRateCalculationEventTest, OldReportsExpireAtTheNextCalculation) {
    Create(80);
    origin_->reports->Trigger(Report(1, 1, 50, 50, 400000));
    // Moving the clock expires nothing by itself. The override then triggers a calculation at 6 s,
    // where a report from 0 s is past the five seconds of validity.
    clock_->Advance(std::chrono::seconds(6));
    origin_->overrides->Trigger(bitrate::BitRateOverride{uint64_t(1000000)});
    EXPECT_EQ(Last().Summary.ReceiverCount, 0u);
    EXPECT_EQ(Last().Summary.AvailableBitRate.BitsPerSecond, kNone);
}

TEST_F(BitRateCalculationEventTest, AListenerMayReachTheEventAgainWithoutDeadlock) {
    Create(80);
    bool reentered = false;
    std::vector<uint64_t> overrides;
    const auto again = event_->RegisterBitRateCalculationEventHandler([&](const Data& data) {
        overrides.push_back(data.Summary.OverrideBitRate.BitsPerSecond);
        // The flag limits the nested trigger to one. Without it, each delivery would cause another
        // and the test would not end.
        if (!reentered) {
            reentered = true;
            // Reaches the event from inside its own delivery. If the event held a non-recursive
            // lock while calling listeners and took it again here, the test would hang.
            origin_->overrides->Trigger(bitrate::BitRateOverride{uint64_t(200000)});
        }
        return true;
    });
    origin_->overrides->Trigger(bitrate::BitRateOverride{uint64_t(100000)});
    EXPECT_EQ(overrides, (std::vector<uint64_t>{100000, 200000})) << "delivered after the first, in order";
    ASSERT_EQ(records_.size(), 2u);
    EXPECT_EQ(records_[0].Summary.OverrideBitRate.BitsPerSecond, 100000u);
}

TEST_F(BitRateCalculationEventTest, DisposedRegistrationsAndAGoneEventStopTheRecords) {
    Create(80);
    // The event stays alive and still listens to the origin, so the empty records_ shows that
    // disposing the registration alone stops delivery.
    registration_->Dispose();
    origin_->reports->Trigger(Report(1, 1, 50, 50));
    EXPECT_TRUE(records_.empty());
    // Drops the test's reference to the event. The origin outlives it, so the event has to take
    // its listeners off the origin, or a later trigger would reach a destroyed object.
    event_.reset();
    EXPECT_EQ(origin_->reports->GetListenerCount(), 0u);
    EXPECT_EQ(origin_->overrides->GetListenerCount(), 0u);
}

TEST_F(BitRateCalculationEventTest, RecordsFromTwoThreadsReachListenersOneAtATime) {
    Create(80);
    std::atomic<int> inside{0};
    std::atomic<bool> overlapped{false};
    std::atomic<size_t> delivered{0};
    const auto watch = event_->RegisterBitRateCalculationEventHandler([&](const Data&) {
        // fetch_add returns the value before the addition, so anything but 0 means another call is
        // still inside the handler. The yield below widens the window in which an overlap would
        // show.
        if (inside.fetch_add(1) != 0) {
            overlapped = true;
        }
        std::this_thread::yield();
        inside.fetch_sub(1);
        ++delivered;
        return true;
    });
    // Removes the recording handler, so the unsynchronised records_ vector stays out of the
    // threaded part and the atomics carry the result.
    registration_->Dispose();
    constexpr int kEach = 200;
    std::thread network([&] {
        for (int i = 0; i < kEach; ++i) {
            // Alternating the types makes each of the 200 calls a real change; a repeated type
            // would raise no record.
            notifier_->types->OnNext(i % 2 == 0 ? network::NetworkConnectionType::WiFi
                                                : network::NetworkConnectionType::Wired);
        }
    });
    for (int i = 0; i < kEach; ++i) {
        origin_->reports->Trigger(Report(1, static_cast<uint32_t>(i % 7), 50, 50));
    }
    // The counters are read after both producers have finished. The join also has to come before
    // the end of the test, because the thread uses its locals by reference.
    network.join();
    EXPECT_FALSE(overlapped);
    EXPECT_GT(delivered.load(), 0u);
    // The 400 triggers may yield at most one record each. The exact number is left open.
    EXPECT_LE(delivered.load(), 2u * kEach);
}

TEST(BitRateCalculationEventConfigTest, AMissingKeyNamesTheKeyAndTheMap) {
    bitrate::AllStrategiesParameters configuration;
    configuration[sdp::SdpXBitRateAllStategiesType::kRecordValidityDuration] = milliseconds(2000);
    EXPECT_EQ(BitRateCalculationEvent::GetValueFromConfig<milliseconds>(
                  sdp::SdpXBitRateAllStategiesType::kRecordValidityDuration, configuration),
              milliseconds(2000));
    try {
        // The key is absent, so this has to throw. The message is checked by substring and must
        // show both the missing key and the map's contents, with the duration printed as 2000ms.
        BitRateCalculationEvent::GetValueFromConfig<sdp::Interval>(sdp::SdpXBitRateAllStategiesType::kRttInterval,
                                                                   configuration);
        // Reached when nothing was thrown; without it the test would pass silently in that case.
        ADD_FAILURE();
    } catch (const system::TavrinException& exception) {
        EXPECT_NE(std::string(exception.what())
                      .find("[rtt-interval] must be in configuration map [record-validity-duration=2000ms]"),
                  std::string::npos)
            << exception.what();
    }
    // Here the key exists but holds milliseconds, not an interval. The wrong type surfaces as the
    // standard variant exception, not as a TavrinException.
    EXPECT_THROW(BitRateCalculationEvent::GetValueFromConfig<sdp::Interval>(
                     sdp::SdpXBitRateAllStategiesType::kRecordValidityDuration, configuration),
                 std::bad_variant_access);
}

}  // namespace
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
