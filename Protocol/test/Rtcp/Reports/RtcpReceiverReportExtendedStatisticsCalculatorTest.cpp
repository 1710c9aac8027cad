// Extended receiver reports on a fake clock: the round-trip time from LSR and DLSR against the time
// our SR left, its statistics, loss rates, jitter conversion, and the blocks that give no report.
#include "BitRate/BandwidthCalculator.h"
#include "Common/Math/IntervalExponentialMovingAverage.h"
#include "Common/Time/NtpTimeStampConverterFactory.h"
#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/SettableTimeProvider.h"
#include "Protocol/Rtcp/Parsing/RtcpReceiverReportPacketBuilder.h"
#include "Rtcp/RtcpReceiverReportExtendedStatisticsCalculator.h"
#include "Rtcp/RtcpReceiverReportExtendedStatisticsCalculatorFactory.h"

#include <gtest/gtest.h>

#include <vector>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace {

using std::chrono::microseconds;
using TimePoint = environment::ITimeProvider::SteadyClockTimePoint;

// Feeds report blocks to the calculator and checks the extended figures it derives. The fixture
// registers one sent SR, kNtp at 10 s, with the converter; a block whose LSR is kLsr then gets its
// round-trip time as arrival time minus 10 s minus DLSR. Blocks that can't be matched to that SR
// come back without the extended figures. A calculator carries state between calls (loss count,
// averages, first SSRC, last summary line), so the order of the calls in a test matters.
constexpr uint32_t kSsrc = 0x3000;
constexpr uint64_t kNtp = 0x0123456789abcdefull;
constexpr uint32_t kLsr = 0x456789ab;  // the middle 32 bits of kNtp

// Builds a new average at each call, so the two that Create passes on don't share samples.
std::shared_ptr<math::IIntervalExponentialMovingAverage<double>> Average() {
    return std::make_shared<math::IntervalExponentialMovingAverage<double>>(3.0, 1.2, 0.25, 5, 0.25,
                                                                            std::chrono::seconds(1));
}

class RtcpReceiverReportExtendedStatisticsCalculatorTest : public ::testing::Test {
protected:
    std::shared_ptr<RtcpReceiverReportExtendedStatisticsCalculator> Create(uint32_t clockRate = 90000,
                                                                           bool jitterInMilliseconds = false) {
        return std::make_shared<RtcpReceiverReportExtendedStatisticsCalculator>(
            clock_, std::make_shared<bitrate::BandwidthCalculator>(0, 100), converter_, Average(),
            std::make_shared<bitrate::RoundTripTimeStatisticsManager>(Average()), clockRate, jitterInMilliseconds,
            boost::none, std::make_shared<logging::Logger>("RR", boost::none, false));
    }

    // The defaults describe a peer that lost nothing and reports on kSsrc. The cumulative loss is
    // signed because duplicates can push it below 0.
    static parsing::RtcpReportPacketReportBlock Block(uint32_t lsr, uint32_t dlsr, int32_t cumulative = 0,
                                                      uint8_t fraction = 0, uint32_t jitter = 0,
                                                      uint32_t ssrc = kSsrc) {
        parsing::RtcpReportPacketReportBlock block;
        block.mediaSsrc = ssrc;
        block.lastSr = lsr;
        block.delaySinceLastSr = dlsr;
        block.cumulativeNumberOfPacketsLost = cumulative;
        block.fractionLost = fraction;
        block.interarrivalJitter = jitter;
        return block;
    }

    // The arrival time is passed in and doesn't come from clock_, so a test can move the two
    // separately.
    ReceiverReport Generate(RtcpReceiverReportExtendedStatisticsCalculator& calculator,
                            const parsing::RtcpReportPacketReportBlock& block, int64_t nowMicroseconds) {
        return calculator.GenerateExtendedReceiverReport(rtp::SubscriptionStreamIdentifier(4), packet_, block,
                                                         TimePoint(microseconds(nowMicroseconds)));
    }

    // Our SR with kNtp left at 10 s.
    std::shared_ptr<time::INtpTimeStampConverter> converter_ = [] {
        // Links kNtp to a steady-clock time; without this entry kLsr would be as unknown as the
        // 0x11110000 used below.
        auto converter = time::NtpTimeStampConverterFactory::CreateNtpTimeStampConverter();
        converter->AddNtpTimeStamp(kNtp, time::INtpTimeStampConverter::TimePoint(std::chrono::seconds(10)));
        return converter;
    }();
    std::shared_ptr<parsing::RtcpReceiverReportPacket> packet_ =
        parsing::RtcpReceiverReportPacketBuilder().WithSenderSsrc({0x99}).Build();
    std::shared_ptr<tavrin::test::SettableTimeProvider> clock_ = std::make_shared<tavrin::test::SettableTimeProvider>();
};

TEST_F(RtcpReceiverReportExtendedStatisticsCalculatorTest, RoundTripTimesAndTheirStatistics) {
    const auto calculator = Create();
    struct Step {
        int64_t now;    // us
        uint32_t dlsr;  // 1/65536 s
        int64_t roundTripTime;
    };
    // In the third step the formula gives 700 - 1000 = -300 ms, which is still accepted and raised
    // to 0. 65536 / 10 is an integer division, so slightly less than 100 ms is subtracted in the
    // first step, hence the 10 us above 150000.
    const std::vector<Step> steps = {
        {10250000, 65536 / 10, 150010},  // 250 ms after the SR, 6553/65536 s (99990 us) held by the peer
        {10600000, 65536 / 2, 100000},   // 600 ms, 500 ms held
        {10700000, 65536, 0},            // held longer than it took: raised to 0
    };
    for (const Step& step : steps) {
        const ReceiverReport report = Generate(*calculator, Block(kLsr, step.dlsr), step.now);
        ASSERT_TRUE(report.roundTripTimeStatistics) << step.now;
        EXPECT_EQ(report.roundTripTimeStatistics->roundTripTime, microseconds(step.roundTripTime)) << step.now;
        EXPECT_EQ(report.subscriptionStreamId, 4u);
        EXPECT_EQ(report.senderSsrc, 0x99u);
        EXPECT_TRUE(report.lossRate && report.averageLossRate && report.availableBandwidth);
    }
    // A fourth sample, 1100 - 1000 = 100 ms, lifts the minimum off 0 and so shows the drift:
    // 100000 / 64 = 1562.5, rounded to 1563.
    const ReceiverReport last = Generate(*calculator, Block(kLsr, 65536), 11100000);
    ASSERT_TRUE(last.roundTripTimeStatistics);
    // A new extreme is taken at once, otherwise the extreme drifts 1/64 towards the sample:
    // minimum 150010, 100000, 0, then 0 x 63/64 + 100000 / 64 = 1562.5; maximum 150010, then
    // 149228.6, 146897.2, 146164.2 (rounded).
    EXPECT_EQ(last.roundTripTimeStatistics->roundTripTime, microseconds(100000));
    EXPECT_EQ(last.roundTripTimeStatistics->minimumRoundTripTime, microseconds(1563));
    EXPECT_EQ(last.roundTripTimeStatistics->maximumRoundTripTime, microseconds(146164));
    EXPECT_EQ(last.roundTripTimeStatistics->sampleCount, 3u) << "samples after the first";
}

TEST_F(RtcpReceiverReportExtendedStatisticsCalculatorTest, BlocksWithoutAUsableRoundTripTimeGiveNoExtendedReport) {
    const auto calculator = Create();
    struct Case {
        const char* name;
        parsing::RtcpReportPacketReportBlock block;
        int64_t now;
    };
    // The third block comes out at 400 - 1000 = -600 ms, past the 500 ms that are still raised to
    // 0, so it is unusable. All three keep kSsrc, so the SSRC can't be the reason for the refusal.
    const std::vector<Case> cases = {
        {"no SR received yet", Block(0, 0), 11000000},
        {"an LSR we never sent", Block(0x11110000, 100), 11000000},
        {"more than 500 ms before the SR", Block(kLsr, 65536), 10400000},
    };
    for (const Case& c : cases) {
        const ReceiverReport report = Generate(*calculator, c.block, c.now);
        EXPECT_FALSE(report.roundTripTimeStatistics) << c.name;
        // The extended figures are missing together, while plain fields such as the media SSRC are
        // still filled in.
        EXPECT_FALSE(report.lossRate || report.averageLossRate || report.availableBandwidth) << c.name;
        EXPECT_EQ(report.mediaSsrc, kSsrc) << c.name;
    }
    // A usable block for kSsrc is accepted first; the next call repeats it with just the SSRC
    // changed, which ties the refusal to the SSRC.
    ASSERT_TRUE(Generate(*calculator, Block(kLsr, 0), 10100000).roundTripTimeStatistics);
    EXPECT_FALSE(Generate(*calculator, Block(kLsr, 0, 0, 0, 0, kSsrc + 1), 10100000).roundTripTimeStatistics)
        << "another SSRC than the first one";
}

TEST_F(RtcpReceiverReportExtendedStatisticsCalculatorTest, LossRatesAndJitter) {
    const auto calculator = Create();
    // The cumulative count rises to 1, so the 25/256 (about 0.098) of the fraction field is capped
    // at 0.005. The second block repeats the count of 1, and there the fraction is taken as it is.
    const ReceiverReport first = Generate(*calculator, Block(kLsr, 0, 1, 25), 10100000);
    EXPECT_DOUBLE_EQ(*first.lossRate, 0.005) << "one newly lost packet gives at most 0.005";
    const ReceiverReport same = Generate(*calculator, Block(kLsr, 0, 1, 25), 10200000);
    EXPECT_DOUBLE_EQ(*same.lossRate, 25.0 / 256) << "nothing newly lost: the fraction";
    const ReceiverReport negative = Generate(*calculator, Block(kLsr, 0, -3, 0), 10300000);
    EXPECT_EQ(negative.cumulativeNumberOfPacketsLost, 0u) << "duplicates: read signed, never a huge count";

    struct JitterCase {
        uint32_t clockRate;
        bool inMilliseconds;
        uint32_t jitter;
        int64_t milliseconds;
    };
    // Jitter in clock units becomes jitter x 1000 / clock rate: 900 at 90000 is 10 ms, and 899
    // gives 9.99, cut to 9. With the millisecond flag the value passes through unchanged.
    const std::vector<JitterCase> jitters = {
        {90000, false, 900, 10}, {90000, false, 899, 9}, {48000, false, 480, 10},
        {90000, true, 40, 40},   {0, false, 900, 0},  // a clock rate of 0 never divides
    };
    for (const JitterCase& c : jitters) {
        EXPECT_EQ(Create(c.clockRate, c.inMilliseconds)->JitterMilliseconds(c.jitter), c.milliseconds)
            << c.clockRate << " " << c.jitter;
    }
}

// Unchanged reports (the same round-trip time) at 0, 1, 5 and 10 s: the summary line at 0 and 10 s only; a report with
// loss after the 2 s minimum brings one at once.
TEST_F(RtcpReceiverReportExtendedStatisticsCalculatorTest, TheSummaryLineFollowsTheValueThrottles) {
    const auto calculator = RtcpReceiverReportExtendedStatisticsCalculatorFactory(clock_)
                                .CreateRtcpReceiverReportExtendedStatisticsCalculator(
                                    boost::none, std::make_shared<bitrate::BandwidthCalculator>(0, 100), converter_,
                                    90000, false, std::make_shared<logging::Logger>("RR", boost::none, false));
    // Has to exist before the first report, or the line at 0 s would be missed.
    tavrin::test::CapturingLogSink sink;
    const auto lines = [&sink] {
        size_t count = 0;
        for (const auto& line : sink.Lines()) {
            // 153 is the sender SSRC 0x99 and 12288 is kSsrc, 0x3000, in decimal; other log lines
            // aren't counted.
            count += line.message.find("< RR SenderSSRC[153] MediaSsrc[12288] ") != std::string::npos ? 1 : 0;
        }
        return count;
    };
    // The throttles follow clock_, whereas the arrival time stays at 10050000 in all calls below.
    // That keeps the round-trip time at 50 ms, so the reports are alike until the loss is added.
    std::vector<size_t> counts;
    int64_t elapsed = 0;
    for (const int64_t at : {0, 1, 5, 10}) {
        // Advance takes a step, not an absolute time: 0, 1, 4 and 5 s.
        clock_->Advance(std::chrono::seconds(at - elapsed));
        elapsed = at;
        const auto report = Generate(*calculator, Block(kLsr, 0), 10050000);
        ASSERT_TRUE(report.roundTripTimeStatistics);
        counts.push_back(lines());
    }
    EXPECT_EQ(counts, (std::vector<size_t>{1, 1, 1, 2}));
    clock_->Advance(std::chrono::seconds(1));
    Generate(*calculator, Block(kLsr, 0), 10050000);
    EXPECT_EQ(lines(), 2u) << "within 2 s of the last line";
    // Now 13 s, 3 s after the line at 10 s. An unchanged report would still be held back, as the
    // one at 5 s was; the fraction 64/256 = 0.25 is what brings the line.
    clock_->Advance(std::chrono::seconds(2));
    Generate(*calculator, Block(kLsr, 0, 0, 64), 10050000);
    EXPECT_EQ(lines(), 3u) << "loss above 0";
}

}  // namespace
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
