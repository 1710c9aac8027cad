// The feeding sources as tables of compounds and the events they publish: what a remote sender
// reports reaches the stream origin of its SSRC, what a remote receiver asks for reaches the
// subscription of the SSRC concerned. Nothing a peer sends throws.
#include "CommonTest/ExpectedDebugAssertions.h"
#include "CommonTest/SettableTimeProvider.h"
#include "Protocol/Rtcp/RtcpSourceRetriever.h"
#include "Protocol/Rtcp/RtcpStatisticsManager.h"
#include "Protocol/Rtcp/SingleSourceRtcpSourceRetriever.h"
#include "Rtcp/StreamOriginFeedingRtcpSource.h"
#include "Rtcp/StreamSubscriptionFeedingRtcpSource.h"
#include "RtcpSessionTestSupport.h"

#include <gtest/gtest.h>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace {

using Calls = std::vector<std::string>;

// One row of a table: a label for failure output, a compound in hex, and the log entries it must
// cause, in order. An empty list means that the compound reaches nobody.
struct Case {
    std::string name;
    std::string hex;
    Calls expected;
};

// Remote sender 11223344 (287454020); local streams A 0a0a0a0a (168430090) and B 0b0b0b0b (185273099).
const std::string kRr = "80c90001 11223344 ";
// Sender reports of A, B and an SSRC that no retriever knows. They differ in the SSRC alone, so a
// difference in outcome can come only from the lookup.
const std::string kSrA = "80c80006 0a0a0a0a e020a2a9 52a53fc0 00015f90 00000046 0000121d ";
const std::string kSrB = "80c80006 0b0b0b0b e020a2a9 52a53fc0 00015f90 00000046 0000121d ";
const std::string kSrUnknown = "80c80006 11223344 e020a2a9 52a53fc0 00015f90 00000046 0000121d ";
// Packets to fill up a compound. The feeding sources take no action of their own on SDES, XR or
// APP, which the tables check by mixing them with packets that do count.
const std::string kSdes = "81ca0003 11223344 01046162 63640000 ";
// Asks for a key frame of A. It names its media SSRC in the header, unlike FIR, which names it in
// its entries.
const std::string kPliA = "81ce0002 11223344 0a0a0a0a ";
const std::string kXr = "80cf0001 11223344 ";
const std::string kApp = "80cc0003 11223344 54455354 01020304 ";
// Report block for A without an answered sender report, its last two words being zero. The others
// show up in the expected text: 0x40 is 64 lost, 0x010203 is 66051 and 0x11 is a jitter of 17.
const std::string kBlockA = "0a0a0a0a 40fffffd 00010203 00000011 00000000 00000000 ";

// The cumulative loss fffffd is printed as the unsigned 24-bit value 16777213. With no calculator
// in use, the jitter of 17 comes out as 17ms and the round-trip time as 0us.
const std::string kPlainReportA =
    "A ReceiverReport[subscriptionStreamId=7, senderSsrc=287454020, mediaSsrc=168430090, fractionLost=64, "
    "cumulativeNumberOfPacketsLost=16777213, extendedHighestSequenceNumberReceived=66051, interarrivalJitter=17ms, "
    "senderReportCompactNtpTimeStamp=0, delaySinceLastSr=0, roundTripTime=0us]";

// Registers A and B both as origins and as subscriptions on one shared log. A test picks the side
// by the retriever it gives to its source.
class RtcpFeedingSourcesTest : public ::testing::Test {
protected:
    RtcpFeedingSourcesTest() {
        origins->AddSource(rtp::parsing::RtpSsrc(0x0a0a0a0a), std::make_shared<test::FakeSourceOrigin>("A", calls));
        origins->AddSource(rtp::parsing::RtpSsrc(0x0b0b0b0b), std::make_shared<test::FakeSourceOrigin>("B", calls));
        // A belongs to subscription 7 and B to 8, so the expected texts show whether a report was
        // given the identifier of the right subscription.
        subscriptions->AddSource(rtp::parsing::RtpSsrc(0x0a0a0a0a),
                                 std::make_shared<test::FakeSourceSubscription>("A", calls, 7));
        subscriptions->AddSource(rtp::parsing::RtpSsrc(0x0b0b0b0b),
                                 std::make_shared<test::FakeSourceSubscription>("B", calls, 8));
    }

    // Runs the rows in order on the one source it is given. The log is cleared for each row but
    // the source is not replaced, so whatever it remembers carries over from row to row.
    void Run(IRtcpDecryptedCompoundMessageHandler& source, const std::vector<Case>& cases) {
        for (const auto& each : cases) {
            SCOPED_TRACE(each.name);
            calls->clear();
            const auto message = test::MessageOf(readers, each.hex);
            // Stops the table at a row whose hex cannot be parsed. It leaves this helper only, not
            // the test that called it.
            ASSERT_NE(message, nullptr);
            // Handling must report success for every row, also for compounds that reach nobody: an
            // unknown SSRC or packet type is not an error.
            EXPECT_TRUE(source.HandleRtcpMessage(message, nullptr));
            EXPECT_EQ(*calls, each.expected);
        }
    }

    parsing::RtcpMessageReaderFactory readers{std::make_shared<memory::BufferFactory>()};
    std::shared_ptr<Calls> calls = std::make_shared<Calls>();
    std::shared_ptr<RtcpSourceRetriever<IRtcpSourceOrigin>> origins =
        std::make_shared<RtcpSourceRetriever<IRtcpSourceOrigin>>();
    std::shared_ptr<RtcpSourceRetriever<IRtcpSourceSubscription>> subscriptions =
        std::make_shared<RtcpSourceRetriever<IRtcpSourceSubscription>>();
    // Moves only when a test advances it, so time stamps can be compared for equality.
    std::shared_ptr<tavrin::test::SettableTimeProvider> clock = std::make_shared<tavrin::test::SettableTimeProvider>();
    std::shared_ptr<logging::Logger> logger = std::make_shared<logging::Logger>("FeedingTest", boost::none, false);
};

// Only sender reports, goodbyes and bit-rate notifications matter to an origin. An unknown SSRC
// skips its own packet or entry and not those that follow.
TEST_F(RtcpFeedingSourcesTest, SenderReportsAndGoodbyesReachTheOriginOfTheirSsrc) {
    StreamOriginFeedingRtcpSource source(origins, logger);
    // A goodbye goes by its first SSRC alone: with 11223344 in front A hears nothing, and with A
    // in front B hears nothing. In the notifications the first entry has an unknown SSRC and the
    // second an unknown reason, so just the third gets through. Its rate is the mantissa 1000
    // shifted left by the exponent 10, which is 1024000.
    Run(source, {
                    {"SR and SDES", kSrA + kSdes, {"A SR 168430090"}},
                    {"RR and SDES", kRr + kSdes, {}},
                    {"an unknown SR does not stop the next", kSrUnknown + kSrB, {"B SR 185273099"}},
                    {"only the first SSRC of a BYE is looked up", kRr + "82cb0002 11223344 0a0a0a0a", {}},
                    {"BYE of A and B", kRr + "82cb0002 0a0a0a0a 0b0b0b0b", {"A BYE 2"}},
                    {"BYE without SSRCs", kRr + "80cb0000", {}},
                    {"feedback, XR, APP and an unknown type", kRr + kPliA + kXr + kApp + "80c30001 11223344", {}},
                    // Entries: an unknown SSRC, reason 7, then exponent 10, mantissa 1000, overhead 40, reason 4.
                    {"bit-rate notifications",
                     kRr + "9ecd000b 11223344 00000000 0c0c0c0c 2807d028 40000000 0a0a0a0a 2807d028 70000000 "
                           "0a0a0a0a 2807d028 40000000",
                     {"A TavrinTemporaryMaximumMediaStreamBitRateNotification[SenderSsrc=RtcpSenderSsrc["
                      "SsrcIdentifier=287454020], MediaSsrc=168430090, BitRateBitsPerSecond=1024000, "
                      "Reason=NetworkLimited, Overhead=40, BitRateSource=N/A]"}},
                    {"TMMBR is for subscriptions", kRr + "83cd0004 11223344 00000000 0a0a0a0a 0c07d028", {}},
                });
}

// The counterpart for subscriptions: key-frame and resend requests, report blocks and bit-rate
// requests are acted on, each by the media SSRC it concerns. Sender reports and bit-rate
// notifications are ignored here.
TEST_F(RtcpFeedingSourcesTest, FeedbackAndReportsReachTheSubscriptionOfTheirSsrc) {
    // Without calculators and a statistics manager, report blocks are published as they were
    // received.
    StreamSubscriptionFeedingRtcpSource source(subscriptions, {}, nullptr, clock, logger);
    const std::string keyFrameA = "A KeyFrameRequest[SenderSsrc=287454020, MediaSsrc=168430090]";
    const std::string keyFrameB = "B KeyFrameRequest[SenderSsrc=287454020, MediaSsrc=185273099]";
    constexpr uint32_t kA = 0x0a0a0a0a;
    constexpr uint32_t kB = 0x0b0b0b0b;
    // Builds the text for A. For B the caller swaps the first character, as in "B" + tmmbr(8, kB,
    // 0, 0).substr(1).
    auto tmmbr = [](uint32_t subscription, uint32_t ssrc, uint64_t bitRate, uint32_t overhead) {
        return "A TemporaryMaximumMediaStreamBitRateRequest[SubscriptionStreamId=" + std::to_string(subscription) +
               ", SenderSsrc=287454020, MediaSsrc=" + std::to_string(ssrc) +
               ", BitRateBitsPerSecond=" + std::to_string(bitRate) + ", Overhead=" + std::to_string(overhead) + "]";
    };
    auto resend = [](uint64_t identifier) {
        return "A ResendPacketRequest[SenderSsrc=287454020, MediaSsrc=168430090, PacketIdentifier=" +
               std::to_string(identifier) + "]";
    };
    // A NACK entry holds a packet number and a 16-bit mask for the numbers after it. 0064 with
    // mask 0002 asks for 100 and 102, as bit 1 stands for two further on; ffff with mask 0001 asks
    // for 65535 and, wrapping at 16 bits, 0. A bit-rate request is the mantissa shifted by the
    // exponent: 1000 shifted by 3 is 8000. If its entry names an unknown SSRC, the one in the
    // header is used, and a rate of zero is still passed on.
    Run(source, {
                    {"PLI for A", kRr + kPliA, {keyFrameA}},
                    {"PLI for an unknown SSRC", kRr + "81ce0002 11223344 0c0c0c0c", {}},
                    {"FIR asks every SSRC it names",
                     kRr + "84ce0006 11223344 00000000 0a0a0a0a 01000000 0b0b0b0b 02000000",
                     {keyFrameA, keyFrameB}},
                    {"NACK wraps", kRr + "81cd0003 11223344 0a0a0a0a ffff0001", {resend(65535), resend(0)}},
                    {"NACK with two entries",
                     kRr + "81cd0004 11223344 0a0a0a0a 00640002 00c80000",
                     {resend(100), resend(102), resend(200)}},
                    {"NACK for an unknown SSRC", kRr + "81cd0003 11223344 0c0c0c0c 00640002", {}},
                    {"a block of an unknown SSRC, then one of A",
                     "82c9000d 11223344 0c0c0c0c 00000000 00000000 00000000 00000000 00000000 " + kBlockA,
                     {kPlainReportA}},
                    {"XR after a PLI", kRr + kPliA + kXr, {keyFrameA}},
                    {"TMMBR: exponent 3, mantissa 1000, overhead 40",
                     kRr + "83cd0004 11223344 00000000 0a0a0a0a 0c07d028",
                     {tmmbr(7, kA, 8000, 40)}},
                    {"TMMBR with an entry per SSRC, one of them zero",
                     kRr + "83cd0006 11223344 00000000 0a0a0a0a 0c07d028 0b0b0b0b 00000000",
                     {tmmbr(7, kA, 8000, 40), "B" + tmmbr(8, kB, 0, 0).substr(1)}},
                    {"TMMBR naming its SSRC in the header only",
                     kRr + "83cd0004 11223344 0a0a0a0a 0c0c0c0c 0c07d028",
                     {tmmbr(7, kA, 8000, 40)}},
                    {"TMMBR for an unknown SSRC", kRr + "83cd0004 11223344 00000000 0c0c0c0c 0c07d028", {}},
                    {"the bit-rate notification is for origins",
                     kRr + "9ecd0005 11223344 00000000 0a0a0a0a 2807d028 40000000",
                     {}},
                    {"what a subscription does not act on", kSrA + kSdes + kApp + "81cb0001 11223344", {}},
                });
}

// The cases run in order on one source: each FIR is judged against the ones before it.
TEST_F(RtcpFeedingSourcesTest, ARetransmittedFullIntraRequestAsksForNoSecondKeyFrame) {
    StreamSubscriptionFeedingRtcpSource source(subscriptions, {}, nullptr, clock, logger);
    const std::string keyFrameA = "A KeyFrameRequest[SenderSsrc=287454020, MediaSsrc=168430090]";
    const std::string keyFrameB = "B KeyFrameRequest[SenderSsrc=287454020, MediaSsrc=185273099]";
    // FIR from 11223344 (or 55667788) with entries (SSRC, sequence number).
    auto fir = [](const std::string& sender, const std::vector<std::pair<std::string, std::string>>& entries) {
        std::string hex = kRr + "84ce000" + std::to_string(2 + 2 * entries.size()) + " " + sender + " 00000000 ";
        for (const auto& entry : entries) {
            // Each entry is the media SSRC followed by the sequence number in one byte and three
            // zero bytes.
            hex += entry.first + " " + entry.second + "000000 ";
        }
        return hex;
    };
    // Hex text here, not numbers as in the test above, because these are pasted into the packet.
    const std::string kX = "11223344";
    const std::string kA = "0a0a0a0a";
    const std::string kB = "0b0b0b0b";
    // The rows show what is remembered: the last number for each pair of sender and media SSRC.
    // Equal means retransmission and anything else is new, so 07 after 09 counts, as does 00 after
    // ff. The other sender's 08 does not disturb what is known of 11223344, whose own 08 for A is
    // dropped right afterwards while B's goes through.
    Run(source, {
                    {"first FIR for A", fir(kX, {{kA, "07"}}), {keyFrameA}},
                    {"the same FIR again", fir(kX, {{kA, "07"}}), {}},
                    {"a retransmission within one packet", fir(kX, {{kA, "07"}, {kA, "07"}}), {}},
                    {"the next sequence number", fir(kX, {{kA, "08"}}), {keyFrameA}},
                    {"another sender with the same number",
                     fir("55667788", {{kA, "08"}}),
                     {"A KeyFrameRequest[SenderSsrc=1432778632, MediaSsrc=168430090]"}},
                    {"the same number for another media SSRC", fir(kX, {{kA, "08"}, {kB, "08"}}), {keyFrameB}},
                    {"an unknown SSRC does not count as seen", fir(kX, {{"0c0c0c0c", "09"}, {kA, "09"}}), {keyFrameA}},
                    {"an earlier number is a new request", fir(kX, {{kA, "07"}}), {keyFrameA}},
                    {"a PLI is never a retransmission", kRr + kPliA, {keyFrameA}},
                    {"wrap from 255 to 0", fir(kX, {{kA, "ff"}}), {keyFrameA}},
                    {"after the wrap", fir(kX, {{kA, "00"}}), {keyFrameA}},
                });
}

// Adds a round-trip time when the block answers a sender report (LSR not 0).
class FakeCalculator final : public IRtcpReceiverReportExtendedStatisticsCalculator {
public:
    // Fills in the identifiers and, where it applies, the round-trip time. The loss and jitter of
    // the block are not copied, so they print as zero whatever the packet says.
    ReceiverReport GenerateExtendedReceiverReport(rtp::SubscriptionStreamIdentifier subscription,
                                                  const std::shared_ptr<parsing::RtcpReceiverReportPacket>& packet,
                                                  const parsing::RtcpReportPacketReportBlock& block,
                                                  const environment::ITimeProvider::SteadyClockTimePoint&) override {
        ReceiverReport report;
        report.subscriptionStreamId = subscription.GetValue();
        report.senderSsrc = packet->GetSenderSsrc().ssrcIdentifier;
        report.mediaSsrc = block.mediaSsrc;
        // A zero here means that the receiver has not yet seen a sender report, so there is
        // nothing to measure. The optional stays empty, and the source takes the report as
        // incomplete.
        if (block.lastSr != 0) {
            report.roundTripTimeStatistics = ReceiverReportRoundTripTimeStatistics{};
            report.roundTripTimeStatistics->roundTripTime = std::chrono::microseconds(1234);
        }
        return report;
    }
};

// Follows the statistics of A through five reports' worth of state: first record, replacement,
// incomplete report, ended registration. Publishing to the subscription goes on in each of them,
// whether or not a record is stored.
TEST_F(RtcpFeedingSourcesTest, CompleteReceiverReportsBecomeTheLatestStatisticsOfTheirSubscriptionAndSsrc) {
    const auto manager = std::make_shared<RtcpSubscriptionStatisticsManager>();
    const rtp::RtpSubscriptionStatisticsLookupKey keyA{rtp::SubscriptionStreamIdentifier(7),
                                                       rtp::parsing::RtpSsrc(0x0a0a0a0a)};
    // The entry lives as long as this registration. The source fills existing entries and does not
    // make any, which the last step of the test checks.
    auto registration = manager->CreateIfNotExist(rtp::StatisticsType::Incoming, keyA);
    StreamSubscriptionFeedingRtcpSource::Calculators calculators;
    // Only A gets a calculator; B is left without one for the compound with two blocks further
    // down.
    calculators[rtp::parsing::RtpSsrc(0x0a0a0a0a)] = std::make_shared<FakeCalculator>();
    StreamSubscriptionFeedingRtcpSource source(subscriptions, std::move(calculators), manager, clock, logger);
    // Starts from an empty pointer, so a key without statistics gives null and does not fail the
    // test.
    const auto latest = [&manager](rtp::StatisticsType type, const rtp::RtpSubscriptionStatisticsLookupKey& key) {
        std::shared_ptr<RtcpReceiverReportExtendedStatistics> statistics;
        std::shared_ptr<const RtcpReceiverReportExtendedStatisticsRecord> record;
        if (manager->TryGetReceiverReportExtendedStatistics(type, key, &statistics)) {
            statistics->TryGetStatisticsRecord(&record);
        }
        return record;
    };
    // Its fifth word, the last sender report, is 1 and not 0, so the calculator adds a round-trip
    // time of 1234us.
    const std::string answered = "0a0a0a0a 00000000 00000000 00000000 00000001 00000002 ";
    const std::string plainB = "0b0b0b0b 00000000 00000000 00000000 00000000 00000000 ";
    const std::string withRtt =
        "A ReceiverReport[subscriptionStreamId=7, senderSsrc=287454020, mediaSsrc=168430090, fractionLost=0, "
        "cumulativeNumberOfPacketsLost=0, extendedHighestSequenceNumberReceived=0, interarrivalJitter=0ms, "
        "senderReportCompactNtpTimeStamp=0, delaySinceLastSr=0, roundTripTime=1234us]";
    Run(source, {{"an answered block", "81c90007 11223344 " + answered, {withRtt}}});
    const auto first = latest(rtp::StatisticsType::Incoming, keyA);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->ssrc, 0x0a0a0a0au);
    EXPECT_EQ(first->roundTripTime, 1234);
    EXPECT_EQ(first->timeStamp, clock->GetSteadyClockTimePoint()) << "stamped with the time of handling";
    EXPECT_EQ(latest(rtp::StatisticsType::Outgoing, keyA), nullptr) << "receiver reports are incoming statistics";

    clock->Advance(std::chrono::seconds(1));
    Run(source, {{"a later answered block", "81c90007 11223344 " + answered, {withRtt}}});
    const auto second = latest(rtp::StatisticsType::Incoming, keyA);
    // Each complete report makes a new record and leaves the old one unchanged, so first can still
    // be read and its time stamp compared.
    ASSERT_NE(second, first) << "the later report replaces the record";
    EXPECT_EQ(second->timeStamp - first->timeStamp, std::chrono::seconds(1));

    // Keeps the text up to the round-trip time and ends it with 0us, as a report without the
    // measurement is printed.
    const std::string withoutRtt = withRtt.substr(0, withRtt.find("roundTripTime=")) + "roundTripTime=0us]";
    // The block's last sender report is zero, so the calculator gives no round-trip time. The
    // report is published, but the record from the answered block stays.
    Run(source, {{"no sender report answered yet", "81c90007 11223344 " + kBlockA, {withoutRtt}}});
    EXPECT_EQ(latest(rtp::StatisticsType::Incoming, keyA), second)
        << "an incomplete report leaves the statistics alone";

    // Statistics end with the stream's set-up; reports are still published.
    registration.reset();
    tavrin::test::ExpectedDebugAssertions expected;
    calls->clear();
    // One receiver report with two blocks, B's first. The length 0d is 13: two words of header and
    // sender and six per block make 14, less one.
    source.HandleRtcpMessage(test::MessageOf(readers, "82c9000d 11223344 " + plainB + answered), nullptr);
    ASSERT_EQ(calls->size(), 2u) << "a block without calculator does not cut off the blocks after it";
    // rfind with start position 0 can match only at the beginning, so this is a test for the
    // prefix.
    EXPECT_EQ((*calls)[0].rfind("B ReceiverReport[subscriptionStreamId=8", 0), 0u) << (*calls)[0];
    EXPECT_EQ((*calls)[1], withRtt) << "published though its statistics are missing";
    // One for B's block, which has no calculator, and one for A's, which has no statistics entry
    // any more.
    EXPECT_EQ(expected.Count(), 2u);
    EXPECT_EQ(latest(rtp::StatisticsType::Incoming, keyA), nullptr) << "no holder is made for a report";
}

// Gives the same complete report for every block.
class FixedCalculator final : public IRtcpReceiverReportExtendedStatisticsCalculator {
public:
    // The source treats the report as complete because the test fills in its round-trip times;
    // without them no record would be stored.
    explicit FixedCalculator(ReceiverReport report) : report_(std::move(report)) {}
    ReceiverReport GenerateExtendedReceiverReport(rtp::SubscriptionStreamIdentifier,
                                                  const std::shared_ptr<parsing::RtcpReceiverReportPacket>&,
                                                  const parsing::RtcpReportPacketReportBlock&,
                                                  const environment::ITimeProvider::SteadyClockTimePoint&) override {
        return report_;
    }

private:
    const ReceiverReport report_;
};

// Uses a different value for each figure, so two fields swapped on the way into the record would
// be noticed. The conversions show as well: times become plain counts, 7 for seven milliseconds of
// jitter and 90000 for ninety milliseconds of round trip.
TEST_F(RtcpFeedingSourcesTest, TheStatisticsRecordCarriesEveryFigureOfTheReport) {
    ReceiverReport report;
    report.subscriptionStreamId = 7;
    report.mediaSsrc = 0x0a0a0a0a;
    report.fractionLost = 12;
    report.cumulativeNumberOfPacketsLost = 5;
    report.extendedHighestSequenceNumberReceived = 1099;
    report.interarrivalJitter = std::chrono::milliseconds(7);
    report.senderReportCompactNtpTimeStamp = 0x7700051e;
    // Passed through as received, in units of 1/65536 second: 98304 is one and a half seconds and
    // stays 98304 in the record.
    report.delaySinceLastSr = 98304;
    ReceiverReportRoundTripTimeStatistics times;
    times.roundTripTime = std::chrono::microseconds(90000);
    times.minimumRoundTripTime = std::chrono::microseconds(1000);
    times.maximumRoundTripTime = std::chrono::microseconds(300000);
    times.roundTripTimeAverage = std::chrono::microseconds(150000);
    times.roundTripTimeStdDeviation = std::chrono::microseconds(2000);
    times.sampleCount = 3;
    report.roundTripTimeStatistics = times;
    // Kept apart from the average below, so the check on the record can tell which of the two was
    // taken.
    report.lossRate = 0.05;
    report.averageLossRate = 0.02;
    report.availableBandwidth = 1200000;
    const auto manager = std::make_shared<RtcpSubscriptionStatisticsManager>();
    const rtp::RtpSubscriptionStatisticsLookupKey key{rtp::SubscriptionStreamIdentifier(7),
                                                      rtp::parsing::RtpSsrc(0x0a0a0a0a)};
    // Has to be held to the end of the test: the entry that the report is written to disappears
    // with it.
    const auto registration = manager->CreateIfNotExist(rtp::StatisticsType::Incoming, key);
    StreamSubscriptionFeedingRtcpSource::Calculators calculators;
    calculators[rtp::parsing::RtpSsrc(0x0a0a0a0a)] = std::make_shared<FixedCalculator>(report);
    StreamSubscriptionFeedingRtcpSource source(subscriptions, std::move(calculators), manager, clock, logger);
    // The block only has to name A so that its calculator is chosen. Its own figures, such as 64
    // for the fraction lost, are not used.
    source.HandleRtcpMessage(test::MessageOf(readers, "81c90007 11223344 " + kBlockA), nullptr);

    std::shared_ptr<RtcpReceiverReportExtendedStatistics> statistics;
    // ASSERT here and for the record, because the checks below read through both pointers.
    ASSERT_TRUE(manager->TryGetReceiverReportExtendedStatistics(rtp::StatisticsType::Incoming, key, &statistics));
    std::shared_ptr<const RtcpReceiverReportExtendedStatisticsRecord> record;
    ASSERT_TRUE(statistics->TryGetStatisticsRecord(&record));
    EXPECT_EQ(record->ssrc, 0x0a0a0a0au);
    EXPECT_EQ(record->fractionLost, 12);
    EXPECT_EQ(record->cumulativeNumberOfPacketsLost, 5u);
    EXPECT_EQ(record->extendedHighestSequenceNumberReceived, 1099u);
    EXPECT_EQ(record->interarrivalJitter, 7);
    EXPECT_EQ(record->lastSenderReport, 0x7700051eu);
    EXPECT_EQ(record->delaySinceLastSenderReport, 98304u);
    EXPECT_EQ(record->timeStamp, clock->GetSteadyClockTimePoint());
    EXPECT_DOUBLE_EQ(record->lossRate, 0.05) << "the report's own loss rate, not the smoothed one";
    EXPECT_EQ(record->roundTripTime, 90000);
    EXPECT_EQ(record->minimumRoundTripTime, 1000);
    EXPECT_EQ(record->maximumRoundTripTime, 300000);
    EXPECT_EQ(record->roundTripTimeAverage, 150000);
    EXPECT_EQ(record->roundTripTimeStdDeviation, 2000);
    EXPECT_EQ(record->roundTripTimeSampleCount, 3u);
    EXPECT_EQ(record->availableBandwidth, 1200000u);
}

// The SSRC 0c0c0c0c is registered nowhere, yet the one stream gets the request. The text keeps the
// SSRC the peer sent, 202116108, and does not put in one of the stream's own.
TEST_F(RtcpFeedingSourcesTest, ASingleSourceRetrieverFeedsItsOneStreamWhateverTheSsrc) {
    const auto only = std::make_shared<test::FakeSourceSubscription>("S", calls, 9);
    StreamSubscriptionFeedingRtcpSource source(
        std::make_shared<SingleSourceRtcpSourceRetriever<IRtcpSourceSubscription>>(only), {}, nullptr, clock, logger);
    Run(source, {{"PLI for any SSRC",
                  kRr + "81ce0002 11223344 0c0c0c0c",
                  {"S KeyFrameRequest[SenderSsrc=287454020, MediaSsrc=202116108]"}}});
}

// Adding the same SSRC again is ignored without an error, so the order of registration decides who
// receives its messages.
TEST(RtcpSourceRetrieverTest, TheFirstRegistrationOfAnSsrcStays) {
    const auto calls = std::make_shared<Calls>();
    RtcpSourceRetriever<IRtcpSourceOrigin> retriever;
    const auto first = std::make_shared<test::FakeSourceOrigin>("first", calls);
    retriever.AddSource(rtp::parsing::RtpSsrc(1), first);
    retriever.AddSource(rtp::parsing::RtpSsrc(1), std::make_shared<test::FakeSourceOrigin>("second", calls));
    std::shared_ptr<IRtcpSourceOrigin> found;
    ASSERT_TRUE(retriever.TryGetSource(rtp::parsing::RtpSsrc(1), &found));
    EXPECT_EQ(found, first);
    // Cleared so that the last check concerns the failed lookup and not what the successful one
    // left behind.
    found.reset();
    EXPECT_FALSE(retriever.TryGetSource(rtp::parsing::RtpSsrc(2), &found));
    EXPECT_EQ(found, nullptr);
}

}  // namespace
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
