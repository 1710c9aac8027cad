// Answers to sender reports of a received stream on a fake clock: the receiver report's loss,
// jitter, sequence number, LSR and DLSR from the stream's statistics and the last SR recorded, the
// outgoing receiver-report record, and the TMMBR waiting for the SSRC behind the report.
#include "Common/Memory/BufferFactory.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "CommonTest/SettableTimeProvider.h"
#include "Protocol/Rtcp/LastTemporaryMaximumMediaStreamBitRateRequestPacket.h"
#include "Protocol/Rtcp/Parsing/RtcpSenderReportPacketBuilder.h"
#include "Protocol/Rtcp/Parsing/RtcpTemporaryMaximumMediaStreamBitRateRequestPacketBuilder.h"
#include "Rtcp/ReceiverReportCalculator.h"
#include "Rtcp/SenderReportResponderFactory.h"

#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <memory>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace {

// Checks the loss and delay arithmetic on its own with tables of inputs, then the responder as its
// factory builds it, over statistics managers the tests fill by hand and a clock that moves when
// told to. A test sets the stream's totals with Count, records an SR with SenderReportArrived,
// advances the clock and calls Answer. The responder maps the SSRC to a statistics key through
// keyLookup_, reads both records and returns a compound that BlockOf opens. Without the totals or
// the recorded SR it refuses. Totals of one answer are the baseline of the next, so the order of
// answers within a test matters.
constexpr uint32_t kRemoteSsrc = 0x11223344;
constexpr uint32_t kLocalSsrc = 0xa1b2c3d4;
// No two bytes are alike, so the 32 bits taken for the LSR, 0x456789ab, cannot be confused with
// another part of the time stamp.
constexpr uint64_t kNtp = 0x0123456789abcdefu;

std::shared_ptr<parsing::RtcpSenderReportPacket> SenderReportResponderSenderReport(uint32_t ssrc = kRemoteSsrc) {
    parsing::SenderInfo info;
    info.ntpTimestamp = kNtp;
    return parsing::RtcpSenderReportPacketBuilder().WithSenderSsrc({ssrc}).WithSenderInfo(info).Build();
}

// The arguments are totals since the stream began, not increments. The highest sequence number
// starts its cycles at 65536, so the default of 65536 + 1000 is reported as 1000. The jitter is
// held at 16 times its value, so 160 is reported as 10.
rtp::RtpStatisticsRecord Record(uint64_t expected, uint64_t received, uint64_t beforeFirst = 0,
                                uint64_t highest = 65536 + 1000, uint32_t jitterScaled = 0) {
    rtp::RtpStatisticsRecord record;
    record.expectedPacketCount = expected;
    record.packetCount = received;
    record.packetCountBeforeFirstSequenceNumber = beforeFirst;
    record.highestSequenceNumber = highest;
    record.interarrivalJitterScaled = jitterScaled;
    // Both divisions are on integers: 480 gives 30 and then 0. A reported jitter of 30 can
    // therefore come only from the scaled value, not from this field.
    record.interarrivalJitterMilliseconds = jitterScaled / 16 / 90;
    return record;
}

// Calls the calculator's static functions directly, so these limits are checked without a clock, a
// key lookup or a message in between.
TEST(ReceiverReportCalculatorTest, FractionLostAndDelaySinceLastSenderReport) {
    struct FractionCase {
        rtp::RtpStatisticsRecord record;
        bool withPrevious;
        rtp::RtpStatisticsRecord previous;
        uint8_t fractionLost;
    };
    // The result is lost x 256 / expected, rounded down, over the interval since the previous
    // record, or over the whole stream without one. For 200 expected and 180 received after 100
    // and 90, the interval has 100 expected and 10 lost, so 2560 / 100 gives 25. Packets before
    // the first sequence number raise the expected count: 100 + 3 expected and 99 received leave 4
    // lost, and 1024 / 103 gives 9.
    const std::vector<FractionCase> fractions = {
        {Record(100, 90), false, {}, 25},             // floor(10 x 256 / 100)
        {Record(100, 90), true, Record(100, 90), 0},  // nothing expected since
        {Record(200, 180), true, Record(100, 90), 25},
        {Record(10, 0), false, {}, 255},     // all lost: 256 is capped
        {Record(100, 120), false, {}, 0},    // duplicates: nothing lost
        {Record(100, 99, 3), false, {}, 9},  // 4 lost of 103 expected
        {Record(1000, 999), false, {}, 0},   // floor(256 / 1000)
    };
    for (const auto& c : fractions) {
        // A null previous record stands for the first report, when there is nothing to subtract.
        const auto previous = c.withPrevious ? std::make_shared<rtp::RtpStatisticsRecord>(c.previous) : nullptr;
        // Widening to unsigned makes a failure print a number; gtest would show a uint8_t as a
        // character.
        EXPECT_EQ(unsigned{ReceiverReportCalculator::CalculateFractionLost(c.record, previous)},
                  unsigned{c.fractionLost})
            << c.record.expectedPacketCount << " expected, " << c.record.packetCount << " received";
    }

    struct DelayCase {
        int64_t elapsedMicroseconds;
        uint32_t delay;
    };
    // The unit is 1/65536 second. 1500000 microseconds give 1.5 x 65536 = 98304; 15 give 0.98,
    // which becomes 1, while 7 give 0.46, which becomes 0. A negative time gives 0. 65536 seconds
    // would need 2^32, one more than the field holds, so from there on the result stays at the
    // largest value.
    const std::vector<DelayCase> delays = {
        {0, 0}, {-5, 0}, {1500000, 98304}, {15, 1}, {7, 0}, {65536000000, 0xffffffffu}, {70000000000, 0xffffffffu},
    };
    for (const auto& c : delays) {
        EXPECT_EQ(ReceiverReportCalculator::CalculateDelaySinceLastSenderReport(c.elapsedMicroseconds), c.delay)
            << c.elapsedMicroseconds;
    }

    const auto duplicates = std::make_shared<rtp::RtpStatisticsRecord>(Record(100, 120));
    // With 120 packets received of 100 expected, the lost count is held at 0 and one debug
    // assertion is raised. Count is read right after that call, before the second calculation, so
    // the assertion belongs to the surplus.
    tavrin::test::ExpectedDebugAssertions expected;
    EXPECT_EQ(ReceiverReportCalculator::CalculateLostPacketCount(duplicates), 0);
    EXPECT_EQ(expected.Count(), 1u);
    EXPECT_EQ(ReceiverReportCalculator::CalculateLostPacketCount(
                  std::make_shared<rtp::RtpStatisticsRecord>(Record(100, 99, 3))),
              4);
}

// Each test gets its own managers, clock and responder, with kRemoteSsrc already known as stream
// 7. The statistics entries exist from the start but hold no counts and no SR.
class SenderReportResponderTest : public ::testing::Test {
protected:
    // The lookup entry and Register must agree on stream 7, since the responder reaches the
    // statistics through the key the lookup gives it. The tests keep sharing keyLookup_,
    // lastTmmbr_ and the managers with the responder, so what they change later is seen by its
    // next call.
    void SetUp() override {
        keyLookup_->AddSsrc(rtp::parsing::RtpSsrc(kRemoteSsrc), rtp::StreamIdentifier(7));
        Register(kRemoteSsrc);
        responder_ =
            SenderReportResponderFactory(
                clock_, std::make_shared<parsing::RtcpMessageBuilderFactory>(bufferFactory_),
                std::make_shared<ReceiverReportGeneratorFactory>(rtpStatistics_, rtcpStatistics_, clock_, logger_),
                logger_)
                .CreateSenderReportResponder({kLocalSsrc}, keyLookup_, lastTmmbr_, logger_);
    }

    // Creates the three entries an answer needs under one key: incoming RTP counts and incoming SR
    // data to read from, and outgoing receiver-report statistics to write to.
    void Register(uint32_t ssrc) {
        const rtp::RtpOriginStatisticsLookupKey key{rtp::StreamIdentifier(7), rtp::parsing::RtpSsrc(ssrc)};
        // The returned handle is kept for the life of the fixture instead of being dropped at the
        // end of this statement.
        registrations_.push_back(rtpStatistics_->CreateIfNotExist(rtp::StatisticsType::Incoming, key));
        rtcpStatistics_->TryAddSenderReportStatistics(rtp::StatisticsType::Incoming, key,
                                                      std::make_shared<RtcpSenderReportStatistics>());
        rtcpStatistics_->TryAddReceiverReportStatistics(rtp::StatisticsType::Outgoing, key,
                                                        std::make_shared<RtcpReceiverReportStatistics>());
    }

    rtp::RtpOriginStatisticsLookupKey Key(uint32_t ssrc = kRemoteSsrc) const {
        return {rtp::StreamIdentifier(7), rtp::parsing::RtpSsrc(ssrc)};
    }

    // Replaces the whole record, so calling it twice does not add up. ASSERT_TRUE is possible here
    // because the function returns void; the helpers that return a value have to use EXPECT_TRUE.
    void Count(const rtp::RtpStatisticsRecord& record, uint32_t ssrc = kRemoteSsrc) {
        std::shared_ptr<rtp::RtpStatistics> statistics;
        ASSERT_TRUE(rtpStatistics_->TryGetStatistics(rtp::StatisticsType::Incoming, Key(ssrc), &statistics));
        statistics->SetStatisticsRecord(record);
    }

    // The SR statistics updater's part: the last SR of the SSRC arrived now.
    void SenderReportArrived(uint32_t ssrc = kRemoteSsrc) {
        std::shared_ptr<RtcpSenderReportStatistics> statistics;
        ASSERT_TRUE(
            rtcpStatistics_->TryGetSenderReportStatistics(rtp::StatisticsType::Incoming, Key(ssrc), &statistics));
        auto record = std::make_shared<RtcpSenderReportStatisticsRecord>();
        record->NtpTimestamp = kNtp;
        // The arrival time is the clock's tick count at this moment. A test must call this before
        // it advances the clock, as the distance between the two becomes the DLSR.
        record->PayloadTimestamp = clock_->GetSteadyClockTimePoint().time_since_epoch().count();
        statistics->SetSenderReportStatisticsRecord(record);
    }

    // For calls that must succeed. Tests that expect a refusal call the responder themselves,
    // since this helper reports false as a failure.
    std::shared_ptr<parsing::RtcpDecryptedCompoundMessage> Answer(uint32_t index = 0, uint32_t ssrc = kRemoteSsrc) {
        std::shared_ptr<parsing::RtcpDecryptedCompoundMessage> message;
        EXPECT_TRUE(responder_->TryHandleSenderReportPacketFromOrigin(SenderReportResponderSenderReport(ssrc), index,
                                                                      &message));
        return message;
    }

    // The receiver report must be the first packet of the compound and carry exactly one block.
    // The reference points into a packet the message keeps alive, so the caller has to hold on to
    // the message while using it.
    static const parsing::RtcpReportPacketReportBlock& BlockOf(const parsing::RtcpDecryptedCompoundMessage& message) {
        const auto rr = std::dynamic_pointer_cast<parsing::RtcpReceiverReportPacket>(message.GetPackets().at(0));
        EXPECT_NE(rr, nullptr);
        EXPECT_EQ(rr->GetReportBlocks().size(), 1u);
        return *rr->GetReportBlocks().at(0);
    }

    // Gives null until an answer for kRemoteSsrc has been made, which is how a test can tell that
    // a refused SR left no record. It looks at kRemoteSsrc alone, not at other registered SSRCs.
    std::shared_ptr<RtcpReceiverReportStatisticsRecord> Recorded() const {
        std::shared_ptr<RtcpReceiverReportStatistics> statistics;
        EXPECT_TRUE(rtcpStatistics_->TryGetReceiverReportStatistics(rtp::StatisticsType::Outgoing, Key(), &statistics));
        return statistics->GetStatisticsRecord();
    }

    // The SSRC goes into the bit-rate entry, as the stream being limited; the sender is our own
    // SSRC. The waiting request is filed under the former.
    std::shared_ptr<parsing::RtcpTemporaryMaximumMediaStreamBitRateRequestPacket> Tmmbr(uint32_t ssrc,
                                                                                        uint64_t bitsPerSecond) {
        return parsing::RtcpTemporaryMaximumMediaStreamBitRateRequestPacketBuilder()
            .SetSenderSsrc(kLocalSsrc)
            .AddBitRate(rtp::parsing::RtpSsrc(ssrc), bitsPerSecond)
            .Build();
    }

    const std::shared_ptr<memory::BufferFactory> bufferFactory_ = std::make_shared<memory::BufferFactory>();
    const std::shared_ptr<tavrin::test::SettableTimeProvider> clock_ =
        std::make_shared<tavrin::test::SettableTimeProvider>();
    const std::shared_ptr<logging::Logger> logger_ = std::make_shared<logging::Logger>("Test", 3, false);
    const std::shared_ptr<ReceiverReportGenerator::RtpStatisticsManagerType> rtpStatistics_ =
        std::make_shared<ReceiverReportGenerator::RtpStatisticsManagerType>();
    const std::shared_ptr<ReceiverReportGenerator::RtcpStatisticsManagerType> rtcpStatistics_ =
        std::make_shared<ReceiverReportGenerator::RtcpStatisticsManagerType>();
    const std::shared_ptr<rtp::RtpStatisticsKeyLookup> keyLookup_ = std::make_shared<rtp::RtpStatisticsKeyLookup>();
    const std::shared_ptr<LastTemporaryMaximumMediaStreamBitRateRequestPacket> lastTmmbr_ =
        std::make_shared<LastTemporaryMaximumMediaStreamBitRateRequestPacket>();
    // Declared after the managers, so it is destroyed before the fixture lets go of them.
    std::vector<std::unique_ptr<disposable::IDisposable>> registrations_;
    std::shared_ptr<ISenderReportResponder> responder_;
};

TEST_F(SenderReportResponderTest, ReportsOverTheStreamAndSinceTheLastReport) {
    // Each step: the counts now, the time since the SR arrived; then the block of the answer.
    struct Step {
        rtp::RtpStatisticsRecord record;
        int64_t sinceSenderReportMicroseconds;
        uint8_t fractionLost;
        int32_t cumulativeLost;
        uint32_t highest;
        uint32_t jitter;
        uint32_t delaySinceLastSr;
    };
    // Each row builds on the one before. Row three has 200 - 100 expected and 20 - 10 lost since
    // row two, hence 25 again, while the cumulative loss is the total of 20. Its highest sequence
    // number is 131072 + 5 - 65536 = 65541, and 250000 microseconds are 16384 units. In row four 1
    // microsecond is 0.07 of a unit and becomes 0.
    const std::vector<Step> steps = {
        {Record(100, 90, 0, 65536 + 1000, 160), 1500000, 25, 10, 1000, 10, 98304},
        {Record(100, 90, 0, 65536 + 1000, 160), 0, 0, 10, 1000, 10, 0},            // nothing since: no loss
        {Record(200, 180, 0, 131072 + 5, 480), 250000, 25, 20, 65541, 30, 16384},  // after a wrap
        {Record(300, 280, 0, 131072 + 105, 480), 1, 0, 20, 65641, 30, 0},          // 100 more, none lost
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        const auto& step = steps[i];
        Count(step.record);
        // Recorded anew in each step, so the delay covers this step's advance only and not the
        // time of the earlier steps.
        SenderReportArrived();
        clock_->Advance(std::chrono::microseconds(step.sinceSenderReportMicroseconds));
        const auto message = Answer(static_cast<uint32_t>(i));
        ASSERT_NE(message, nullptr);
        EXPECT_EQ(message->GetSenderSsrc().ssrcIdentifier, kLocalSsrc);
        EXPECT_EQ(message->GetIndex()->word, i);
        const auto& block = BlockOf(*message);
        EXPECT_EQ(block.mediaSsrc, kRemoteSsrc);
        EXPECT_EQ(unsigned{block.fractionLost}, unsigned{step.fractionLost}) << "step " << i;
        EXPECT_EQ(block.cumulativeNumberOfPacketsLost, step.cumulativeLost) << "step " << i;
        EXPECT_EQ(block.extendedHighestSequenceNumberReceived, step.highest) << "step " << i;
        EXPECT_EQ(block.interarrivalJitter, step.jitter) << "step " << i;
        EXPECT_EQ(block.lastSr, 0x456789abu) << "the middle 32 bits of the SR's NTP time";
        EXPECT_EQ(block.delaySinceLastSr, step.delaySinceLastSr) << "step " << i;

        const auto recorded = Recorded();
        ASSERT_NE(recorded, nullptr);
        EXPECT_EQ(recorded->cumulativeNumberOfPacketsLost, static_cast<uint64_t>(step.cumulativeLost));
        EXPECT_EQ(recorded->delaySinceLastSenderReport, step.delaySinceLastSr);
        // The clock does not move during the answer, so the recorded time equals the present one
        // exactly.
        EXPECT_EQ(recorded->timeStamp, clock_->GetSteadyClockTimePoint());
    }
}

TEST_F(SenderReportResponderTest, ACumulativeLossBeyondTwentyFourBitsIsClampedOnTheWireOnly) {
    // 20000000 - 1000 leaves 19999000 lost, above 8388607, the largest value of the signed 24-bit
    // field in the report block.
    Count(Record(20000000, 1000));
    SenderReportArrived();
    const auto message = Answer();
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(BlockOf(*message).cumulativeNumberOfPacketsLost, 0x7fffff);
    // 19999000 x 256 / 20000000 is 255.99, so 255 comes from rounding down here and not from the
    // cap.
    EXPECT_EQ(unsigned{BlockOf(*message).fractionLost}, 255u);
    EXPECT_EQ(Recorded()->cumulativeNumberOfPacketsLost, 19999000u);
}

// A recorded report whose time lies beyond a 64-bit difference from now (the smallest value, which
// received RTCP carries as its media time stamp) gives a delay of 0, not a wrapped one.
TEST_F(SenderReportResponderTest, ARecordedReportWithoutAUsableTimeGivesNoDelay) {
    Count(Record(100, 90));
    SenderReportArrived();
    std::shared_ptr<RtcpSenderReportStatistics> statistics;
    ASSERT_TRUE(rtcpStatistics_->TryGetSenderReportStatistics(rtp::StatisticsType::Incoming, Key(), &statistics));
    // Works on a copy of the recorded report, so the NTP time stays as it was and only the arrival
    // time becomes unusable.
    auto record = std::make_shared<RtcpSenderReportStatisticsRecord>(*statistics->GetSenderReportStatisticsRecord());
    record->PayloadTimestamp = std::numeric_limits<int64_t>::min();
    statistics->SetSenderReportStatisticsRecord(record);
    // With a usable arrival time these 5 seconds would give 5 x 65536 = 327680, so the 0 below is
    // not just a clock that stood still.
    clock_->Advance(std::chrono::seconds(5));
    const auto message = Answer();
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(BlockOf(*message).delaySinceLastSr, 0u);
    EXPECT_EQ(BlockOf(*message).lastSr, static_cast<uint32_t>(kNtp >> 16));
}

// Takes away one precondition of an answer at a time. SetUp has registered the entries, so the
// first two refusals come from what they lack and not from a missing key.
TEST_F(SenderReportResponderTest, NoAnswerWithoutStatisticsOrARecordedSenderReport) {
    std::shared_ptr<parsing::RtcpDecryptedCompoundMessage> message;
    // No packet counted yet, then no SR recorded yet.
    EXPECT_FALSE(responder_->TryHandleSenderReportPacketFromOrigin(SenderReportResponderSenderReport(), 0, &message));
    Count(Record(10, 10));
    EXPECT_FALSE(responder_->TryHandleSenderReportPacketFromOrigin(SenderReportResponderSenderReport(), 0, &message));
    // A refused SR leaves the output pointer alone and writes no outgoing record.
    EXPECT_EQ(message, nullptr);
    EXPECT_EQ(Recorded(), nullptr);

    // An SSRC without a statistics key is looked up again on the next SR.
    const uint32_t later = 0x99;
    EXPECT_FALSE(
        responder_->TryHandleSenderReportPacketFromOrigin(SenderReportResponderSenderReport(later), 0, &message));
    // The same responder is used on purpose: a failed lookup must not be remembered, or a stream
    // that becomes known after its first SR would never be answered.
    keyLookup_->AddSsrc(rtp::parsing::RtpSsrc(later), rtp::StreamIdentifier(7));
    Register(later);
    Count(Record(10, 10), later);
    SenderReportArrived(later);
    EXPECT_NE(Answer(0, later), nullptr);
}

// Requests wait per SSRC. A newer one replaces the older for the same SSRC, and one for 0x77
// neither replaces it nor travels with this report.
TEST_F(SenderReportResponderTest, TheLastTmmbrOfTheSsrcRidesOnceBehindTheReport) {
    Count(Record(10, 10));
    SenderReportArrived();
    lastTmmbr_->SetLastPacket(Tmmbr(kRemoteSsrc, 1000000));
    const auto second = Tmmbr(kRemoteSsrc, 500000);
    lastTmmbr_->SetLastPacket(second);
    lastTmmbr_->SetLastPacket(Tmmbr(0x77, 64000));

    // An SRTCP index has 31 bits, so bit 31 is set here to show that it is dropped and 5 remains.
    auto message = Answer((1u << 31) + 5);
    ASSERT_NE(message, nullptr);
    ASSERT_EQ(message->GetPackets().size(), 2u);
    EXPECT_EQ(message->GetPackets()[0]->GetPayloadType(), parsing::RtcpPayloadType::kReceiverReport);
    // Compares pointers: the waiting packet itself is appended, and it is the later one with
    // 500000 bits per second.
    EXPECT_EQ(message->GetPackets()[1], second);
    EXPECT_EQ(message->GetIndex()->word, 5u) << "only the low 31 bits";

    message = Answer(6);
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->GetPackets().size(), 1u) << "taken once";
    EXPECT_TRUE(lastTmmbr_->PopLastPacket(rtp::parsing::RtpSsrc(0x77)).has_value()) << "another SSRC's stays";
    // The first pop has removed the request, so a second one for the same SSRC finds nothing.
    EXPECT_FALSE(lastTmmbr_->PopLastPacket(rtp::parsing::RtpSsrc(0x77)).has_value());
}

}  // namespace
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
