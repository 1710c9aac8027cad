// Per-SSRC count series of received and sent RTCP: one series per SSRC and name under
// "<Incoming|Outgoing>/<ssrc>", cumulative counts, the TMMBR's bit rate, packets of the wrong class
// refused, and no more series than the cap however many SSRCs a peer names.
#include "Common/Statistics/TimeSeriesRegistry.h"
#include "Common/Threading/ThreadSafeDispatchingDisposableFactory.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "CommonTest/SettableTimeProvider.h"
#include "CommonTest/ThreadingTestServices.h"
#include "Pipeline/PayloadBuilder.h"
#include "Protocol/Rtcp/Parsing/RtcpDecryptedCompoundMessageBuilder.h"
#include "Protocol/Rtcp/Parsing/RtcpGenericNackPacketBuilder.h"
#include "Protocol/Rtcp/Parsing/RtcpPictureLossIndicationPacketBuilder.h"
#include "Protocol/Rtcp/Parsing/RtcpReceiverReportPacketBuilder.h"
#include "Protocol/Rtcp/Parsing/RtcpSenderReportPacketBuilder.h"
#include "Protocol/Rtcp/Parsing/RtcpTavrinTemporaryMaximumMediaStreamBitRateNotificationPacketBuilder.h"
#include "Protocol/Rtcp/Parsing/RtcpTemporaryMaximumMediaStreamBitRateRequestPacketBuilder.h"
#include "Rtcp/RtcpPictureLossIndicationStatisticsUpdater.h"
#include "Rtcp/RtcpReceiverReportStatisticsUpdater.h"
#include "Rtcp/RtcpSenderReportStatisticsUpdater.h"
#include "Rtcp/RtcpStatisticsHandlerFactory.h"
#include "Rtcp/RtcpStatisticsUpdaterFactory.h"
#include "Rtcp/RtcpTargetBitRateLimitationReasonStatisticsUpdater.h"
#include "Rtcp/RtcpTargetBitRateStatisticsUpdater.h"
#include "Rtcp/RtcpTmmbrStatisticsUpdater.h"
#include "Rtcp/StatisticsUpdatingRtcpSource.h"

#include <gtest/gtest.h>

#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace {

// A report with one block per listed SSRC. The sender's own SSRC is the same in every report and
// is not what the updaters file counts under; an empty list gives a report without blocks.
std::shared_ptr<parsing::RtcpReceiverReportPacket> ReceiverReport(const std::vector<uint32_t>& ssrcs) {
    parsing::RtcpReceiverReportPacketBuilder builder;
    builder.WithSenderSsrc({0x01020304});
    for (const uint32_t ssrc : ssrcs) {
        auto block = std::make_shared<parsing::RtcpReportPacketReportBlock>();
        block->mediaSsrc = ssrc;
        builder.AddReportBlock(block);
    }
    return builder.Build();
}

// Gives each test its own registry, clock and factories. Members are initialised in the order of
// their declaration, and each initialiser below uses earlier ones: the registry needs the
// services, the point and builder factories need the clock, and the builders also need the
// registry. Moving a member up would pass on something not yet constructed.
class RtcpStatisticsUpdatersTest : public ::testing::Test {
protected:
    // The integer points the series under the key holds (a cumulative series keeps the latest);
    // empty when there is no series.
    std::vector<int64_t> Points(const std::string& seriesNamespace, const std::string& name) const {
        std::shared_ptr<statistics::ITimeSeries> series;
        std::vector<int64_t> points;
        // The lookup doubles as the test for a series that is gone: a missing series yields the
        // same empty vector as one without points.
        if (!registry_->TryGetTimeSeries(statistics::TimeSeriesLookupKey(seriesNamespace, name), &series)) {
            return points;
        }
        series->VisitPoints(
            [&](const statistics::Point& point, statistics::StatisticsVisitOptions) {
                // Suits integer series only. The limitation reasons are text, so the tests read or
                // look up those series without this helper.
                points.push_back(point.GetValue().GetInteger());
            },
            statistics::StatisticsVisitOptions());
        return points;
    }

    tavrin::test::ThreadingTestServices services_;
    std::shared_ptr<tavrin::test::SettableTimeProvider> clock_ = std::make_shared<tavrin::test::SettableTimeProvider>();
    // Built on a calling-thread dispatcher; the tests read the registry straight after an update
    // and do not wait for another thread.
    std::shared_ptr<statistics::TimeSeriesRegistry> registry_ = std::make_shared<statistics::TimeSeriesRegistry>(
        services_.dispatcherFactory->CreateCallingThreadDispatcher(), services_.disposableFactory,
        std::make_shared<const threading::ThreadSafeDispatchingDisposableFactory>(services_.disposableFactory,
                                                                                  services_.dispatcherFactory));
    // Shares the clock with the builders, so advancing it in a test moves the time for points and
    // series together.
    std::shared_ptr<const statistics::PointFactory> points_ = std::make_shared<statistics::PointFactory>(clock_);
    std::shared_ptr<const statistics::TimeSeriesBuilderFactory> builders_ =
        std::make_shared<statistics::TimeSeriesBuilderFactory>(clock_, registry_, "");
};

TEST_F(RtcpStatisticsUpdatersTest, ReceiverReportsCountPerReportedSsrc) {
    {
        // Lives in a block of its own so that the lookup after the block can show what its
        // destruction does to the series.
        RtcpReceiverReportStatisticsUpdater updater(rtp::StatisticsType::Incoming, points_, builders_);
        // A receiver report is told by its payload type alone, so the second part of the key stays
        // empty; the feedback updaters below need it.
        EXPECT_EQ(updater.GetPayloadTypeKey(),
                  (IRtcpStatisticsUpdater::PayloadTypeKey{parsing::RtcpPayloadType::kReceiverReport, boost::none}));
        // These reports are counted without any payload, from the packet alone. SSRC 305419896 is
        // in two reports and ends at 2, SSRC 7 is in one and ends at 1, and the report without
        // blocks adds nothing.
        updater.Update(nullptr, ReceiverReport({305419896, 7}));
        updater.Update(nullptr, ReceiverReport({305419896}));
        updater.Update(nullptr, ReceiverReport({}));
        // One point with the value 2, not two points of 1: the count is cumulative and just its
        // latest value is kept.
        EXPECT_EQ(Points("Incoming/305419896", "ReceiverReportCount"), (std::vector<int64_t>{2}));
        EXPECT_EQ(Points("Incoming/7", "ReceiverReportCount"), (std::vector<int64_t>{1}));
        std::ostringstream printed;
        updater.Print(&printed);
        EXPECT_EQ(printed.str(), "RtcpReceiverReportStatisticsUpdater[StatisticsType=Incoming]");
    }
    EXPECT_TRUE(Points("Incoming/7", "ReceiverReportCount").empty()) << "the series go with the updater";
}

TEST_F(RtcpStatisticsUpdatersTest, TmmbrAndPliSeriesAndPacketsOfAnotherClass) {
    RtcpTmmbrStatisticsUpdater tmmbr(rtp::StatisticsType::Outgoing, points_, builders_);
    // Feedback messages share one payload type, so the key needs a second number to separate them:
    // 3 here, 1 for the NACKs and 30 for the notifications in later tests.
    EXPECT_EQ(tmmbr.GetPayloadTypeKey(),
              (IRtcpStatisticsUpdater::PayloadTypeKey{parsing::RtcpPayloadType::kTransportLayerFeedback, uint64_t{3}}));
    // One request feeds two series, the bit rate it asks for and the number of requests. Both are
    // filed under SSRC 9, named in the entry, and not under the sender, 1.
    tmmbr.Update(nullptr, parsing::RtcpTemporaryMaximumMediaStreamBitRateRequestPacketBuilder()
                              .SetSenderSsrc(1)
                              .AddBitRate(rtp::parsing::RtpSsrc(9), 1024000)
                              .Build());
    EXPECT_EQ(Points("Outgoing/9", "TemporaryMaximumMediaStreamBitRate"), (std::vector<int64_t>{1024000}));
    EXPECT_EQ(Points("Outgoing/9", "TmmbrCount"), (std::vector<int64_t>{1}));

    RtcpPictureLossIndicationStatisticsUpdater pli(rtp::StatisticsType::Incoming, points_, builders_);
    // Filed under the media SSRC, 5, the stream whose picture was lost, and not under the sender
    // of the feedback.
    pli.Update(nullptr, parsing::RtcpPictureLossIndicationPacketBuilder().WithSenderSsrc({1}).WithMediaSsrc(5).Build());
    EXPECT_EQ(Points("Incoming/5", "PictureLossIndication"), (std::vector<int64_t>{1}));
    // Has to exist before the packet of the wrong class arrives, so that the updater's debug
    // assertion is expected and can be counted.
    tavrin::test::ExpectedDebugAssertions expected;
    // The report names SSRC 5 like the PLI before it, so a packet that was counted in spite of its
    // class would raise that series to 2.
    pli.Update(nullptr, ReceiverReport({5}));
    EXPECT_EQ(expected.Count(), 1u) << "not a Pli packet";
    EXPECT_EQ(Points("Incoming/5", "PictureLossIndication"), (std::vector<int64_t>{1}));
}

TEST_F(RtcpStatisticsUpdatersTest, APeerNamingManySsrcsGetsNoMoreSeriesThanTheCap) {
    RtcpReceiverReportStatisticsUpdater updater(rtp::StatisticsType::Incoming, points_, builders_);
    tavrin::test::ExpectedDebugAssertions expected;
    // Each report names one new SSRC, starting at 1, so the SSRC is also the number of series
    // asked for so far. The loop goes ten past the cap: the SSRC equal to the cap takes the last
    // place, and the next one must find none.
    for (uint32_t ssrc = 1; ssrc <= RtcpSsrcCountSeries::kMaximumSsrcs + 10; ++ssrc) {
        updater.Update(nullptr, ReceiverReport({ssrc}));
    }
    EXPECT_EQ(Points("Incoming/" + std::to_string(RtcpSsrcCountSeries::kMaximumSsrcs), "ReceiverReportCount"),
              (std::vector<int64_t>{1}));
    EXPECT_TRUE(
        Points("Incoming/" + std::to_string(RtcpSsrcCountSeries::kMaximumSsrcs + 1), "ReceiverReportCount").empty());
    // At least one refusal has to assert; whether each of the ten does so is left open.
    EXPECT_GE(expected.Count(), 1u);
    // The cap limits new series only. SSRC 1 got its series at the start, so its count moves from
    // 1 to 2 even though the table is full.
    updater.Update(nullptr, ReceiverReport({1}));
    EXPECT_EQ(Points("Incoming/1", "ReceiverReportCount"), (std::vector<int64_t>{2})) << "known SSRCs still count";
}

TEST_F(RtcpStatisticsUpdatersTest, SenderReportsOfAKnownStreamBecomeItsLatestRecord) {
    const auto manager = std::make_shared<RtcpSenderReportStatisticsUpdater::Manager>();
    const auto lookup = std::make_shared<rtp::RtpStatisticsKeyLookup>();
    // To store a record the updater needs two things: the lookup, which leads from the SSRC to its
    // stream, and the manager, which has the holder for that stream and SSRC. The test supplies
    // them one after the other. The count series depends on neither.
    RtcpSenderReportStatisticsUpdater updater(rtp::StatisticsType::Incoming, manager, lookup, points_, builders_);
    const auto report = [](uint64_t ntp) {
        parsing::SenderInfo info;
        info.ntpTimestamp = ntp;
        return parsing::RtcpSenderReportPacketBuilder().WithSenderSsrc({44}).WithSenderInfo(info).Build();
    };
    // As received RTCP payloads are made: stamped with their arrival, without a media time stamp.
    const auto payload = [](int64_t arrival) {
        // The media time stamp is set to the smallest value and the local one to the arrival. A
        // record built from the wrong stamp would therefore show the smallest value instead of 30
        // at the end.
        pipeline::PayloadBuilder builder;
        builder.WithMediaType(pipeline::MediaType::kRtcp)
            .WithLocalTimeStamp(pipeline::Payload::TimeStamp(arrival))
            .WithTimeStamp(pipeline::Payload::TimeStamp(std::numeric_limits<int64_t>::min()));
        return builder.BuildPayloadWithMoving();
    };
    // Nothing connects SSRC 44 with a stream yet, so there is nowhere to put a record, but the
    // report is still counted.
    updater.Update(payload(10), report(0x1111));
    EXPECT_EQ(Points("Incoming/44", "SenderReportCount"), (std::vector<int64_t>{1})) << "counted while unknown";

    lookup->AddSsrc(rtp::parsing::RtpSsrc(44), rtp::StreamIdentifier(3));
    const auto holder = std::make_shared<RtcpSenderReportStatistics>();
    // Has to match what the lookup now gives for this SSRC, stream 3 together with SSRC 44; with
    // any other key the updater would not find the holder.
    const rtp::RtpOriginStatisticsLookupKey key{rtp::StreamIdentifier(3), rtp::parsing::RtpSsrc(44)};
    ASSERT_TRUE(manager->TryAddSenderReportStatistics(rtp::StatisticsType::Incoming, key, holder));
    updater.Update(payload(20), report(0x2222));
    // A second report after the holder is in place, to show that the newest one replaces the
    // record instead of being ignored or added to it.
    updater.Update(payload(30), report(0x3333));
    const auto record = holder->GetSenderReportStatisticsRecord();
    // Fatal, since the next lines read through the pointer.
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->NtpTimestamp, 0x3333u);
    EXPECT_EQ(record->PayloadTimestamp, 30) << "the arrival of the latest report";
    // One report while the SSRC was unknown and two afterwards.
    EXPECT_EQ(Points("Incoming/44", "SenderReportCount"), (std::vector<int64_t>{3}));
}

// The feedback a sent stream's receivers return: the NACK updater that the factory wires finds the NACK record
// that the stream's set-up made in the statistics manager, and keeps the total of packets asked again there.
TEST_F(RtcpStatisticsUpdatersTest, NacksOfASetUpStreamBecomeItsNackRecordInTheManager) {
    // The factory's updaters and the test share this manager, so a holder made here is the one the
    // updaters find, and what they store can be read back here.
    const auto manager = std::make_shared<RtcpSenderReportStatisticsUpdater::Manager>();
    const auto lookup = std::make_shared<rtp::RtpStatisticsKeyLookup>();
    const RtcpStatisticsUpdaterFactory factory(points_, manager);
    RtcpStatisticsUpdaterFactory::Updaters updaters;
    // Adds its updaters to the vector passed in. The retriever then hands them to the source,
    // which passes a packet on to the updaters for its key; no updater is called directly in this
    // test.
    factory.CreateStatisticsUpdatersForDestinationOrigin(rtp::StatisticsType::Incoming, builders_, lookup, &updaters);
    const auto retriever = std::make_shared<RtcpStatisticsRetriever>();
    retriever->AddStatistics(updaters);
    StatisticsUpdatingRtcpSource source(retriever);
    const auto nack = [&source](uint32_t ssrc, const std::vector<uint64_t>& lost) {
        parsing::RtcpGenericNackPacketBuilder builder;
        builder.WithSenderSsrc({1}).WithMediaSsrc(ssrc);
        for (const uint64_t id : lost) {
            builder.AddPacketIdentifier(id);
        }
        // The key is given by hand next to the packet and must agree with the one the NACK updater
        // declares, or the packet would not reach it.
        source.UpdateStatisticsForPacket({parsing::RtcpPayloadType::kTransportLayerFeedback, uint64_t{1}}, nullptr,
                                         builder.Build());
    };
    // Three outcomes are kept apart: -1 when the key has no holder, 0 when there is a holder
    // without a record, and otherwise the total stored in its record.
    const auto requested = [&manager](rtp::StatisticsType type, uint32_t ssrc) -> int64_t {
        std::shared_ptr<RtcpNackStatistics> holder;
        if (!manager->TryGetNackStatistics(type, {rtp::StreamIdentifier(3), rtp::parsing::RtpSsrc(ssrc)}, &holder)) {
            return -1;
        }
        const auto record = holder->GetNackStatisticsRecord();
        return record == nullptr ? 0 : static_cast<int64_t>(record->RetransmissionRequestCount);
    };

    // Both SSRCs belong to stream 3, but only 44 gets a set-up later. That 45 stays without a
    // record shows that the holder goes by SSRC and not by stream alone.
    lookup->AddSsrc(rtp::parsing::RtpSsrc(44), rtp::StreamIdentifier(3));
    lookup->AddSsrc(rtp::parsing::RtpSsrc(45), rtp::StreamIdentifier(3));
    // Arrives before any holder exists. It leaves no record, but its one packet is still part of
    // the total checked below.
    nack(44, {1});
    EXPECT_EQ(requested(rtp::StatisticsType::Incoming, 44), -1) << "no record before the stream's set-up";

    // The handle is kept until the end of the test, because releasing it removes the NACK holder
    // that the updater writes to.
    auto setUp =
        manager->CreateIfNotExist(rtp::StatisticsType::Incoming, {rtp::StreamIdentifier(3), rtp::parsing::RtpSsrc(44)});
    EXPECT_EQ(requested(rtp::StatisticsType::Incoming, 44), 0) << "made empty by the set-up";
    nack(44, {100, 101, 116, 200});
    // Identifiers on both sides of the 16-bit limit; they count as two packets like any others.
    nack(44, {65535, 65536});
    nack(45, {7});
    // 1 packet before the set-up, then 4, then 2, makes 7. The updater carries the total itself,
    // so a holder that is made late still receives the whole sum and not just 6.
    EXPECT_EQ(requested(rtp::StatisticsType::Incoming, 44), 7) << "the total since the first NACK";
    EXPECT_EQ(requested(rtp::StatisticsType::Outgoing, 44), -1) << "per direction";
    EXPECT_EQ(requested(rtp::StatisticsType::Incoming, 45), -1) << "a stream without a set-up gets no record";
    // Counts messages, not packets: three NACKs named SSRC 44, the one before the set-up included.
    EXPECT_EQ(Points("Incoming/44", "NackCount"), (std::vector<int64_t>{3}));

    setUp.reset();
    EXPECT_EQ(requested(rtp::StatisticsType::Incoming, 44), -1) << "removed with the set-up";
}

TEST_F(RtcpStatisticsUpdatersTest, OwnNotificationsGiveTheWatchedSsrcsTargetBitRateAndReason) {
    using Reason = parsing::RtcpTemporaryMaximumMediaStreamBitRateLimitationReason;
    using Entry = parsing::RtcpTavrinTemporaryMaximumMediaStreamBitRateNotificationContentEntry;
    // The two target updaters are given finished series instead of a builder factory, so the test
    // makes the series and reads them directly, without a lookup in the registry.
    const auto series = [&](statistics::ValueType type) {
        return builders_->CreateTimeSeriesBuilder()
            .WithMetricType("Target")
            .WithMonitoredResourceType("Stream")
            .WithMetricKind(statistics::MetricKind::GAUGE)
            .WithValueType(type)
            .WithUnitType(statistics::UnitType::count)
            .BuildTimeSeries();
    };
    const auto bitRates = series(statistics::ValueType::INT64);
    const auto reasons = series(statistics::ValueType::STRING);
    RtcpTargetBitRateStatisticsUpdater bitRate(rtp::parsing::RtpSsrc(7), points_, bitRates);
    RtcpTargetBitRateLimitationReasonStatisticsUpdater reason(rtp::parsing::RtpSsrc(7), points_, reasons);
    EXPECT_EQ(bitRate.GetPayloadTypeKey(), (IRtcpStatisticsUpdater::PayloadTypeKey{
                                               parsing::RtcpPayloadType::kTransportLayerFeedback, uint64_t{30}}));
    const auto notification = [](uint8_t limit) {
        parsing::RtcpTavrinTemporaryMaximumMediaStreamBitRateNotificationPacketBuilder builder;
        // The entry for the other SSRC comes first and has another rate, so an updater that simply
        // took the first entry would report 900000.
        Entry other = Entry::Create(8, 900000, 0, Reason::DownloadLimited);
        Entry watched = Entry::Create(7, 1024000, 0, Reason::None);
        // Writes the reason straight into the top four bits of the 32-bit field, replacing what
        // the entry was created with: 3 becomes 0x30000000. This also allows numbers that have no
        // reason behind them, such as 5. The widening to 32 bits comes before the shift, and a
        // limit above 15 would lose its upper bits.
        watched.limitReasonAndReserved = uint32_t{limit} << 28;
        return builder.WithSenderSsrc(1)
            .WithMediaSsrc(0)
            .AddRequestContentEntry(other)
            .AddRequestContentEntry(watched)
            .Build();
    };
    std::vector<std::string> texts;
    std::vector<int64_t> rates;
    const auto read = [&] {
        // The visits below append, so without clearing a second read would repeat the points of
        // the first.
        texts.clear();
        rates.clear();
        reasons->VisitPoints([&](const statistics::Point& p,
                                 statistics::StatisticsVisitOptions) { texts.push_back(p.GetValue().GetString()); },
                             statistics::StatisticsVisitOptions());
        bitRates->VisitPoints([&](const statistics::Point& p,
                                  statistics::StatisticsVisitOptions) { rates.push_back(p.GetValue().GetInteger()); },
                              statistics::StatisticsVisitOptions());
    };
    bitRate.Update(nullptr, notification(3));
    // Both updaters get equal notifications and each takes its own part of the watched entry: the
    // first the rate, this one the reason, whose number 3 becomes the text "PublisherLimited".
    reason.Update(nullptr, notification(3));
    read();
    EXPECT_EQ(rates, (std::vector<int64_t>{1024000})) << "only the watched SSRC's entry";
    EXPECT_EQ(texts, (std::vector<std::string>{"PublisherLimited"}));
    // Moves the time on, so that a point added by the next update would carry a later time than
    // the one already there.
    clock_->Advance(std::chrono::seconds(1));
    // The unknown number is dropped without touching the series: the last known reason stays, with
    // no empty or placeholder text in its place.
    reason.Update(nullptr, notification(5));
    read();
    EXPECT_EQ(texts, (std::vector<std::string>{"PublisherLimited"})) << "a reason above 4 adds nothing";
}

TEST_F(RtcpStatisticsUpdatersTest, TheFactoryWiresUpdatersAndSeriesForEachPipelineKind) {
    const RtcpStatisticsUpdaterFactory factory(points_, std::make_shared<RtcpSenderReportStatisticsUpdater::Manager>());
    RtcpStatisticsUpdaterFactory::Updaters updaters;
    // The two updaters here serve one fixed SSRC, for its target bit rate and its limitation
    // reason. The returned object keeps their series registered and has to be held for as long as
    // they should be visible.
    auto registrations = factory.CreateStatisticsUpdatersForSource(rtp::StatisticsType::Outgoing, builders_,
                                                                   rtp::parsing::RtpSsrc(7), &updaters);
    ASSERT_EQ(updaters.size(), 2u);
    // Adds to the same vector without clearing it: the 2 updaters from above and 4 for the
    // destination origin make 6.
    factory.CreateStatisticsUpdatersForDestinationOrigin(rtp::StatisticsType::Outgoing, builders_,
                                                         std::make_shared<rtp::RtpStatisticsKeyLookup>(), &updaters);
    EXPECT_EQ(updaters.size(), 6u);
    const auto retriever = std::make_shared<RtcpStatisticsRetriever>();
    retriever->AddStatistics(updaters);
    StatisticsUpdatingRtcpSource source(retriever);

    using Entry = parsing::RtcpTavrinTemporaryMaximumMediaStreamBitRateNotificationContentEntry;
    const auto notification =
        parsing::RtcpTavrinTemporaryMaximumMediaStreamBitRateNotificationPacketBuilder()
            .WithSenderSsrc(1)
            .WithMediaSsrc(0)
            .AddRequestContentEntry(Entry::Create(
                7, 1024000, 0, parsing::RtcpTemporaryMaximumMediaStreamBitRateLimitationReason::NetworkLimited))
            .Build();
    // A single packet under key 30 has to reach both target updaters, since the bit rate series
    // and the reason series are each looked for below.
    source.UpdateStatisticsForPacket({parsing::RtcpPayloadType::kTransportLayerFeedback, uint64_t{30}}, nullptr,
                                     notification);
    EXPECT_EQ(Points("Outgoing/7", "TargetBitRate"), (std::vector<int64_t>{1024000}));
    std::shared_ptr<statistics::ITimeSeries> reason;
    // Looked up directly because the reason is text, which the integer helper cannot read.
    ASSERT_TRUE(registry_->TryGetTimeSeries(
        statistics::TimeSeriesLookupKey("Outgoing/7", "TargetBitRateLimitationReason"), &reason));
    // The updaters are still alive in the vector and in the retriever at this point, so it is this
    // object and not their lifetime that keeps the target series in the registry. The
    // receiver-report updater in the first test differs: its series end with the updater itself.
    registrations->Dispose();
    EXPECT_TRUE(Points("Outgoing/7", "TargetBitRate").empty()) << "the series end with the registrations";
    // A number without a name gives a fixed text, not a null pointer, so callers can print the
    // result as it is.
    EXPECT_STREQ(RtcpStatisticsSeriesNameText(static_cast<RtcpStatisticsSeriesNameType>(16)), "Unknown");
}

// One connection's statistics handlers: the receive pipeline's counts everything received and,
// once an SSRC of a received stream is announced, that SSRC's target bit rate; an origin's send
// pipeline counts its feedback; the series end with the registrations.
TEST_F(RtcpStatisticsUpdatersTest, TheHandlerFactoryCountsEachPipelineKindAndAnnouncedSsrcs) {
    const RtcpStatisticsHandlerFactory factory(
        std::make_shared<RtcpStatisticsUpdaterFactory>(points_,
                                                       std::make_shared<RtcpSenderReportStatisticsUpdater::Manager>()),
        builders_, std::make_shared<rtp::RtpStatisticsKeyLookup>());
    // The handlers take whole compound messages, so each packet is wrapped in one of its own, and
    // one call then stands for one packet.
    const auto message = [](const std::shared_ptr<parsing::IRtcpPacket>& packet) {
        return parsing::RtcpDecryptedCompoundMessageBuilder().WithSenderSsrc({1}).AddPacket(packet).Build();
    };
    // Filled by the call below and kept in scope to the end of the test, because the handler's
    // series last only as long as the registration.
    std::unique_ptr<disposable::IDisposable> incomingRegistration;
    const auto incoming =
        factory.CreateStatisticsUpdatingRtcpSource(rtp::StatisticsType::Incoming, std::nullopt, &incomingRegistration);
    EXPECT_TRUE(incoming->HandleRtcpMessage(message(ReceiverReport({305419896})), nullptr));
    EXPECT_EQ(Points("Incoming/305419896", "ReceiverReportCount"), (std::vector<int64_t>{1}));

    using Entry = parsing::RtcpTavrinTemporaryMaximumMediaStreamBitRateNotificationContentEntry;
    // Built once and sent twice, so that the announcement in between is the only difference
    // between the two outcomes.
    const auto notification =
        message(parsing::RtcpTavrinTemporaryMaximumMediaStreamBitRateNotificationPacketBuilder()
                    .WithSenderSsrc(1)
                    .WithMediaSsrc(0)
                    .AddRequestContentEntry(Entry::Create(
                        7, 512000, 0, parsing::RtcpTemporaryMaximumMediaStreamBitRateLimitationReason::NetworkLimited))
                    .Build());
    incoming->HandleRtcpMessage(notification, nullptr);
    EXPECT_TRUE(Points("Incoming/7", "TargetBitRate").empty()) << "no series before the SSRC is announced";
    // Announcing the SSRC extends the handler that already exists: the same object then records
    // the rate, and no new handler is made. The result owns this addition, and releasing it below
    // ends the series while the handler goes on.
    auto ssrcStatistics = factory.CreateIncomingSsrcStatistics(rtp::parsing::RtpSsrc(7));
    ASSERT_NE(ssrcStatistics, nullptr);
    incoming->HandleRtcpMessage(notification, nullptr);
    EXPECT_EQ(Points("Incoming/7", "TargetBitRate"), (std::vector<int64_t>{512000}));
    ssrcStatistics.reset();
    EXPECT_TRUE(Points("Incoming/7", "TargetBitRate").empty());

    std::unique_ptr<disposable::IDisposable> originRegistration;
    // A second handler from the same factory and with the same builders. The direction in the
    // series' namespace keeps its counts apart from those of the first one.
    const auto origin =
        factory.CreateStatisticsUpdatingRtcpSource(rtp::StatisticsType::Outgoing, std::nullopt, &originRegistration);
    origin->HandleRtcpMessage(
        message(parsing::RtcpPictureLossIndicationPacketBuilder().WithSenderSsrc({1}).WithMediaSsrc(5).Build()),
        nullptr);
    EXPECT_EQ(Points("Outgoing/5", "PictureLossIndication"), (std::vector<int64_t>{1}));
    EXPECT_TRUE(Points("Incoming/5", "PictureLossIndication").empty()) << "the incoming handler is another";

    // The receivers' NACKs, on the origin's send pipeline and on the connection's receive pipeline alike.
    const auto nack = [&message](uint32_t mediaSsrc, const std::vector<uint64_t>& identifiers) {
        parsing::RtcpGenericNackPacketBuilder builder;
        builder.WithSenderSsrc({1}).WithMediaSsrc(mediaSsrc);
        for (const uint64_t identifier : identifiers) {
            builder.AddPacketIdentifier(identifier);
        }
        return message(builder.Build());
    };
    // Two messages asking for 3 and 1 packets: the message count ends at 2 and the packet count at
    // 4. No stream was set up in the manager here, so these series do not depend on a NACK holder.
    origin->HandleRtcpMessage(nack(5, {10, 11, 30}), nullptr);
    origin->HandleRtcpMessage(nack(5, {12}), nullptr);
    EXPECT_EQ(Points("Outgoing/5", "NackCount"), (std::vector<int64_t>{2}));
    EXPECT_EQ(Points("Outgoing/5", "RetransmissionRequestCount"), (std::vector<int64_t>{4}));
    // Uses SSRC 6, which the origin's handler never saw, so both incoming counts come from this
    // one message: 1 NACK for 2 packets.
    incoming->HandleRtcpMessage(nack(6, {1, 2}), nullptr);
    EXPECT_EQ(Points("Incoming/6", "NackCount"), (std::vector<int64_t>{1}));
    EXPECT_EQ(Points("Incoming/6", "RetransmissionRequestCount"), (std::vector<int64_t>{2}));
}

}  // namespace
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
