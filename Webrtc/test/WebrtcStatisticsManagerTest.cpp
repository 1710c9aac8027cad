// The series of one stream's SSRC as a table: per direction the RTP counts, then the extended
// receiver-report figures or else the plain ones, incoming before outgoing; keys nobody set up give
// nothing, and origin and subscription keys read their own managers.
#include "Webrtc/WebrtcStatisticsManager.h"

#include "Common/Statistics/Metric.h"
#include "Common/Statistics/MonitoredResource.h"
#include "Common/Statistics/TimeSeriesRegistry.h"
#include "Common/Threading/ThreadSafeDispatchingDisposableFactory.h"
#include "CommonTest/SettableTimeProvider.h"
#include "CommonTest/ThreadingTestServices.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace tavrin {
namespace webrtc {
namespace {

using protocol::rtp::StatisticsType;
using OriginKey = protocol::rtp::RtpOriginStatisticsLookupKey;
using SubscriptionKey = protocol::rtp::RtpSubscriptionStatisticsLookupKey;
using Names = std::vector<std::string>;

// The order matters here and in the lists below, since the tests compare whole vectors of names.
const Names kRtpIncoming{"InterArrivalJitter",  "PacketCount",
                         "ExpectedPacketCount", "PacketCountBeforeFirstSequenceNumber",
                         "MaxSequenceNumber",   "FirstSequenceNumber"};
// Differs from the incoming list in its first name alone, so that name shows which direction a
// block of RTP series came from.
const Names kRtpOutgoing{"TransmissionJitter",  "PacketCount",
                         "ExpectedPacketCount", "PacketCountBeforeFirstSequenceNumber",
                         "MaxSequenceNumber",   "FirstSequenceNumber"};
const Names kPlain{
    "FractionLost",     "CumulativeNumberOfPacketsLost", "ExtendedHighestSequenceNumberReceived", "InterArrivalJitter",
    "LastSenderReport", "DelaySinceLastSenderReport"};
// Begins with the six plain names in the same order and adds seven more, 13 in all. A result with
// both reports would therefore repeat the first six, which the exact comparison catches.
const Names kExtended{"FractionLost",
                      "CumulativeNumberOfPacketsLost",
                      "ExtendedHighestSequenceNumberReceived",
                      "InterArrivalJitter",
                      "LastSenderReport",
                      "DelaySinceLastSenderReport",
                      "LossRate",
                      "RoundTripTime",
                      "MinimumRoundTripTime",
                      "RoundTripTimeAverage",
                      "RoundTripTimeStdDeviation",
                      "MaximumRoundTripTime",
                      "AvailableBandwidth"};

// Joins the lists in the order given and keeps repeated names, because RTP and receiver-report
// series share some, such as InterArrivalJitter.
Names Concatenated(std::initializer_list<Names> parts) {
    Names all;
    for (const auto& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

// Shared by all tests, so keys of different cases are told apart by their stream identifier.
constexpr uint32_t kSsrc = 0x55667788;

class WebrtcStatisticsManagerTest : public ::testing::Test {
protected:
    // What a stream's statistics hold for a direction.
    enum Holding : unsigned {
        // Flags to be combined with |. The variants without a record put an empty holder in place,
        // the state before any figures arrive; if both variants of a kind are given, the record is
        // set.
        kRtpWithoutRecord = 1u << 0,
        kRtpRecord = 1u << 1,
        kPlainWithoutRecord = 1u << 2,
        kPlainRecord = 1u << 3,
        kExtendedWithoutRecord = 1u << 4,
        kExtendedRecord = 1u << 5,
    };

    // Brings one direction of one key into the state the flags describe; 0 leaves it untouched. It
    // is a template so that origin and subscription keys, each with their own pair of managers, go
    // through the same steps. It returns void because the ASSERT macros need that.
    template <typename Key, typename RtpManager, typename RtcpManager>
    void Hold(RtpManager& rtp, RtcpManager& rtcp, StatisticsType type, const Key& key, unsigned holding) {
        if (holding & (kRtpWithoutRecord | kRtpRecord)) {
            // The returned handle is stored in the fixture, as it would otherwise be destroyed at
            // the end of this statement.
            registrations.push_back(rtp.CreateIfNotExist(type, key));
            std::shared_ptr<protocol::rtp::RtpStatistics> statistics;
            // RTP statistics are created inside the manager, so the test has to look them up
            // before it can set a record. The receiver-report holders below are made here and
            // handed over instead.
            ASSERT_TRUE(rtp.TryGetStatistics(type, key, &statistics));
            if (holding & kRtpRecord) {
                protocol::rtp::RtpStatisticsRecord record;
                record.packetCount = 10;
                record.expectedPacketCount = 10;
                statistics->SetStatisticsRecord(record);
            }
        }
        if (holding & (kPlainWithoutRecord | kPlainRecord)) {
            const auto statistics = std::make_shared<protocol::rtcp::RtcpReceiverReportStatistics>();
            ASSERT_TRUE(rtcp.TryAddReceiverReportStatistics(type, key, statistics));
            // The record is set after the holder was added, so it shows up in the output only if
            // the manager refers to this same object.
            if (holding & kPlainRecord) {
                auto record = std::make_shared<protocol::rtcp::RtcpReceiverReportStatisticsRecord>();
                record->ssrc = key.ssrc.GetValue();
                statistics->SetStatisticsRecord(record);
            }
        }
        if (holding & (kExtendedWithoutRecord | kExtendedRecord)) {
            const auto statistics = std::make_shared<protocol::rtcp::RtcpReceiverReportExtendedStatistics>();
            ASSERT_TRUE(rtcp.TryAddReceiverReportExtendedStatistics(type, key, statistics));
            // Without this step the extended holder exists but is empty, the state in which the
            // plain report is expected to be used instead.
            if (holding & kExtendedRecord) {
                auto record = std::make_shared<protocol::rtcp::RtcpReceiverReportExtendedStatisticsRecord>();
                record->ssrc = key.ssrc.GetValue();
                statistics->SetStatisticsRecord(record);
            }
        }
    }

    // The series' names, each checked to carry the key's SSRC.
    static Names NamesOf(const IWebrtcStatisticsManager::TimeSeriesList& list, uint32_t ssrc) {
        Names names;
        for (const auto& series : list) {
            names.push_back(series->GetMetric()->GetType());
            // The label is decimal text: 0x55667788 has to appear as "1432778632". A missing label
            // makes at() throw, which fails the test as well.
            EXPECT_EQ(series->GetMonitoredResource()->GetLabels().at("ssrc"), std::to_string(ssrc)) << names.back();
            // One point per series, since a conversion gives the current figures and not a
            // history.
            EXPECT_EQ(series->GetNumberOfPoints(), 1u) << names.back();
        }
        return names;
    }

    // Keeps the handles from Hold undisposed for the length of the test.
    std::vector<std::unique_ptr<disposable::IDisposable>> registrations;
    // Members are initialised in the order they are declared, and the ones below use those above:
    // services and clock feed the registry, then the builders and points, then the converters and
    // finally the manager. Moving one above something it uses would hand over an object not yet
    // constructed.
    tavrin::test::ThreadingTestServices services;
    // Shared by the builders, points and converters. No test here sets it, since names, labels and
    // values are what they check.
    std::shared_ptr<tavrin::test::SettableTimeProvider> clock = std::make_shared<tavrin::test::SettableTimeProvider>();
    std::shared_ptr<statistics::TimeSeriesRegistry> registry = std::make_shared<statistics::TimeSeriesRegistry>(
        services.dispatcherFactory->CreateCallingThreadDispatcher(), services.disposableFactory,
        std::make_shared<const threading::ThreadSafeDispatchingDisposableFactory>(services.disposableFactory,
                                                                                  services.dispatcherFactory));
    std::shared_ptr<const statistics::TimeSeriesBuilderFactory> builders =
        std::make_shared<statistics::TimeSeriesBuilderFactory>(clock, registry, "");
    std::shared_ptr<const statistics::PointFactory> points = std::make_shared<statistics::PointFactory>(clock);
    // These four managers are shared with the manager under test, so whatever Hold puts into them
    // is visible to the next GetTimeSeries call without any further step.
    std::shared_ptr<WebrtcStatisticsManager::RtpOriginStatisticsManager> rtpOrigins =
        std::make_shared<WebrtcStatisticsManager::RtpOriginStatisticsManager>();
    std::shared_ptr<WebrtcStatisticsManager::RtpSubscriptionStatisticsManager> rtpSubscriptions =
        std::make_shared<WebrtcStatisticsManager::RtpSubscriptionStatisticsManager>();
    std::shared_ptr<protocol::rtcp::RtcpOriginStatisticsManager> rtcpOrigins =
        std::make_shared<protocol::rtcp::RtcpOriginStatisticsManager>();
    std::shared_ptr<protocol::rtcp::RtcpSubscriptionStatisticsManager> rtcpSubscriptions =
        std::make_shared<protocol::rtcp::RtcpSubscriptionStatisticsManager>();
    // Used twice below: inside the extended converter and directly by the manager, for streams
    // that have plain figures only.
    std::shared_ptr<const protocol::rtcp::RtcpReceiverReportStatisticsToTimeSeriesConverter> plainConverter =
        std::make_shared<protocol::rtcp::RtcpReceiverReportStatisticsToTimeSeriesConverter>(clock, builders, points);
    std::shared_ptr<WebrtcStatisticsManager> manager = std::make_shared<WebrtcStatisticsManager>(
        rtpOrigins, rtpSubscriptions,
        std::make_shared<protocol::rtp::RtpStatisticsToTimeSeriesConverter>(clock, builders, points), rtcpOrigins,
        rtcpSubscriptions,
        std::make_shared<protocol::rtcp::RtcpReceiverReportExtendedStatisticsToTimeSeriesConverter>(
            clock, plainConverter, builders, points),
        plainConverter);
};

// The two masks are combinations of Holding flags, one per direction, and expected is the full
// ordered list of names for both directions together.
struct Case {
    const char* name;
    unsigned incoming;
    unsigned outgoing;
    Names expected;
};

TEST_F(WebrtcStatisticsManagerTest, TheSeriesOfEachDirectionInOrderForBothKindsOfKey) {
    // The last row covers the whole order: incoming RTP (6), incoming extended figures (13) in
    // place of the plain ones, outgoing RTP (6) and outgoing plain figures (6), 31 names in all.
    // The rows on empty holders make sure that a holder without a record adds no series and does
    // not hide a plain report that has one.
    const std::vector<Case> cases{
        {"nothing kept", 0, 0, {}},
        {"RTP statistics before their first packet", kRtpWithoutRecord, kRtpWithoutRecord, {}},
        {"received RTP", kRtpRecord, 0, kRtpIncoming},
        {"sent RTP", 0, kRtpRecord, kRtpOutgoing},
        {"plain receiver report", kPlainRecord, 0, kPlain},
        {"receiver-report holders without records",
         kPlainWithoutRecord | kExtendedWithoutRecord,
         kPlainWithoutRecord | kExtendedWithoutRecord,
         {}},
        {"extended holder without record falls back to the plain report", 0, kPlainRecord | kExtendedWithoutRecord,
         kPlain},
        {"extended figures take the place of the plain ones", kPlainRecord | kExtendedRecord, 0, kExtended},
        {"extended figures without a plain holder", 0, kExtendedRecord, kExtended},
        {"incoming before outgoing, RTP before RTCP", kRtpRecord | kPlainRecord | kExtendedRecord,
         kRtpRecord | kPlainRecord, Concatenated({kRtpIncoming, kExtended, kRtpOutgoing, kPlain})},
    };
    uint32_t stream = 0;
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        // Nothing is removed between cases, so reusing a stream would mix in the holders of
        // earlier rows. The ten rows use origin streams 1 to 10 and subscription streams 101 to
        // 110.
        ++stream;  // a stream of its own per case
        const OriginKey origin{protocol::rtp::StreamIdentifier(stream), protocol::rtp::parsing::RtpSsrc(kSsrc)};
        Hold(*rtpOrigins, *rtcpOrigins, StatisticsType::Incoming, origin, each.incoming);
        Hold(*rtpOrigins, *rtcpOrigins, StatisticsType::Outgoing, origin, each.outgoing);
        EXPECT_EQ(NamesOf(manager->GetTimeSeries(origin), kSsrc), each.expected) << "origin";

        const SubscriptionKey subscription{protocol::rtp::SubscriptionStreamIdentifier(stream + 100),
                                           protocol::rtp::parsing::RtpSsrc(kSsrc)};
        // The same masks go into the subscription managers, and the same names must come back, so
        // both kinds of key are held to one expectation.
        Hold(*rtpSubscriptions, *rtcpSubscriptions, StatisticsType::Incoming, subscription, each.incoming);
        Hold(*rtpSubscriptions, *rtcpSubscriptions, StatisticsType::Outgoing, subscription, each.outgoing);
        EXPECT_EQ(NamesOf(manager->GetTimeSeries(subscription), kSsrc), each.expected) << "subscription";
    }
}

TEST_F(WebrtcStatisticsManagerTest, KeysThatNobodySetUpGiveNothing) {
    // With plain and extended records both present, the extended ones win, so a direction filled
    // this way gives 6 + 13 = 19 series.
    const unsigned everything = kRtpRecord | kPlainRecord | kExtendedRecord;
    const OriginKey origin{protocol::rtp::StreamIdentifier(1), protocol::rtp::parsing::RtpSsrc(kSsrc)};
    const SubscriptionKey subscription{protocol::rtp::SubscriptionStreamIdentifier(1),
                                       protocol::rtp::parsing::RtpSsrc(kSsrc)};
    // The origin is filled for incoming and the subscription for outgoing, each in its own
    // managers.
    Hold(*rtpOrigins, *rtcpOrigins, StatisticsType::Incoming, origin, everything);
    Hold(*rtpSubscriptions, *rtcpSubscriptions, StatisticsType::Outgoing, subscription, everything);
    // Makes sure the known key does give its 19 series; otherwise the empty results below would
    // prove nothing.
    ASSERT_EQ(manager->GetTimeSeries(origin).size(), kRtpIncoming.size() + kExtended.size());

    // This key and the next differ from the known one in a single part, so a lookup that ignored
    // either the SSRC or the stream would be caught.
    EXPECT_TRUE(manager->GetTimeSeries(OriginKey{origin.streamIdentifier, protocol::rtp::parsing::RtpSsrc(1)}).empty())
        << "another SSRC of the stream";
    EXPECT_TRUE(manager->GetTimeSeries(OriginKey{protocol::rtp::StreamIdentifier(2), origin.ssrc}).empty())
        << "the SSRC under another stream";
    // Both identifiers are 1 and the SSRC is the same, so only the kind of key separates the two
    // sets. Reading the origin managers as well would give 38 series instead of 19.
    EXPECT_EQ(manager->GetTimeSeries(SubscriptionKey{subscription.subscriptionIdentifier, origin.ssrc}).size(),
              kRtpOutgoing.size() + kExtended.size())
        << "a subscription key reads the subscription managers only";
    EXPECT_TRUE(
        manager->GetTimeSeries(SubscriptionKey{protocol::rtp::SubscriptionStreamIdentifier(2), origin.ssrc}).empty());
}

// The value of the named series' one point, as an integer.
int64_t ValueOf(const IWebrtcStatisticsManager::TimeSeriesList& list, const std::string& name) {
    // Stays -1 if no series has the name. If several do, the last one wins, so a name that occurs
    // in both directions or in both RTP and receiver-report series, such as InterArrivalJitter, is
    // not a good choice.
    int64_t value = -1;
    for (const auto& series : list) {
        if (series->GetMetric()->GetType() == name) {
            // The callback writes to a local variable by reference, so this depends on the points
            // being visited before VisitPoints returns.
            series->VisitPoints([&value](const statistics::Point& point,
                                         statistics::StatisticsVisitOptions) { value = point.GetValue().GetInteger(); },
                                statistics::StatisticsVisitOptions());
        }
    }
    return value;
}

TEST_F(WebrtcStatisticsManagerTest, TheLatestRecordsAreTheOnesConverted) {
    const OriginKey key{protocol::rtp::StreamIdentifier(1), protocol::rtp::parsing::RtpSsrc(kSsrc)};
    // Sets first records, with a packet count of 10, that the test then replaces.
    Hold(*rtpOrigins, *rtcpOrigins, StatisticsType::Incoming, key, kRtpRecord | kExtendedRecord);
    std::shared_ptr<protocol::rtp::RtpStatistics> rtp;
    // Fetches the holder that Hold filled, so the new record replaces the old one in place instead
    // of adding a second set of statistics.
    ASSERT_TRUE(rtpOrigins->TryGetStatistics(StatisticsType::Incoming, key, &rtp));
    protocol::rtp::RtpStatisticsRecord counts;
    counts.packetCount = 20;
    rtp->SetStatisticsRecord(counts);
    std::shared_ptr<protocol::rtcp::RtcpReceiverReportExtendedStatistics> extended;
    ASSERT_TRUE(rtcpOrigins->TryGetReceiverReportExtendedStatistics(StatisticsType::Incoming, key, &extended));
    auto report = std::make_shared<protocol::rtcp::RtcpReceiverReportExtendedStatisticsRecord>();
    report->ssrc = kSsrc;
    report->roundTripTime = 42000;
    extended->SetStatisticsRecord(report);

    // Read after both replacements: a packet count of 10 here would mean that the first record had
    // been kept somewhere.
    const auto list = manager->GetTimeSeries(key);
    EXPECT_EQ(ValueOf(list, "PacketCount"), 20) << "the current record, not the one it replaced";
    EXPECT_EQ(ValueOf(list, "RoundTripTime"), 42000);
}

// The RTCP handling replaces records while the connection's thread reads them.
TEST_F(WebrtcStatisticsManagerTest, ReadsWhileTheStacksPublishNewRecords) {
    const SubscriptionKey key{protocol::rtp::SubscriptionStreamIdentifier(1), protocol::rtp::parsing::RtpSsrc(kSsrc)};
    // Starts with an RTP record and an empty extended holder, so reads can meet both states: 6
    // series before the first report is published and 19 after it.
    Hold(*rtpSubscriptions, *rtcpSubscriptions, StatisticsType::Outgoing, key, kRtpRecord | kExtendedWithoutRecord);
    std::shared_ptr<protocol::rtp::RtpStatistics> rtp;
    // The holders are looked up once, before the thread starts; from then on the writer changes
    // their records, never the managers' tables.
    ASSERT_TRUE(rtpSubscriptions->TryGetStatistics(StatisticsType::Outgoing, key, &rtp));
    std::shared_ptr<protocol::rtcp::RtcpReceiverReportExtendedStatistics> extended;
    ASSERT_TRUE(rtcpSubscriptions->TryGetReceiverReportExtendedStatistics(StatisticsType::Outgoing, key, &extended));

    // Atomic because the test's thread sets it while the writer polls it.
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        for (uint64_t count = 1; !stop.load(); ++count) {
            protocol::rtp::RtpStatisticsRecord record;
            record.packetCount = count;
            rtp->SetStatisticsRecord(record);
            // A new report is built and filled in each round before it is handed over, and it is
            // not changed afterwards, so a reader still using the previous one is not disturbed.
            auto report = std::make_shared<protocol::rtcp::RtcpReceiverReportExtendedStatisticsRecord>();
            report->ssrc = kSsrc;
            report->roundTripTime = static_cast<int64_t>(count);
            extended->SetStatisticsRecord(report);
        }
    });
    for (int read = 0; read < 500; ++read) {
        const auto size = manager->GetTimeSeries(key).size();
        // The two sizes allowed are 6, without a report, and 6 + 13 = 19, with one. Anything else
        // would mean that a read saw a report partly converted or lost the RTP series.
        ASSERT_TRUE(size == kRtpOutgoing.size() || size == kRtpOutgoing.size() + kExtended.size()) << size;
    }
    // Has to come before the join, since the writer loops until it sees the flag.
    stop = true;
    writer.join();
    EXPECT_EQ(manager->GetTimeSeries(key).size(), kRtpOutgoing.size() + kExtended.size());
}

}  // namespace
}  // namespace webrtc
}  // namespace tavrin
