// Impairment options become four dispatching composites: which setting lands in which composite, in
// which order, with which values, what each logs, and what the composites do to packets.
#include "Webrtc/InstrumentedSocketOptionsToDropStrategies.h"

#include "Common/Logging/Logger.h"
#include "Common/Memory/Buffer2.h"
#include "Common/Network/IDispatchablePacket.h"
#include "Common/System/TavrinException.h"
#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/FragmentedBytes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace tavrin {
namespace webrtc {
namespace test {
namespace {

using namespace std::chrono_literals;
using Options = network::InstrumentedSocketOptions;

class BytesPacket final : public network::IDispatchablePacket {
public:
    // The inner braces make a list with one element, so all the bytes of a packet go in as a
    // single fragment.
    explicit BytesPacket(const std::vector<uint8_t>& bytes) : buffer_(tavrin::crypto::test::MakeFragmented({bytes})) {}
    const memory::Buffer2& GetFirstBuffer() const override { return buffer_; }
    uint64_t GetTotalSize() const override { return buffer_.GetTotalSize(); }
    // The sequence number and the time stamp are the same for each packet, so two packets can
    // differ to a strategy only by their bytes and size.
    uint64_t GetSequenceNumber() const override { return 0; }
    environment::ITimeProvider::SteadyClockTimePoint GetLocalTimeStamp() const override { return {}; }
    void Dispatch() override {}

private:
    memory::Buffer2 buffer_;
};

// A composite prints its members one after another with no separator and nothing of its own, so
// expected texts are plain concatenations in member order and an empty composite gives "". The
// pointer is dereferenced unchecked; callers must have a strategy.
std::string Printed(const std::shared_ptr<network::IDispatchingStrategy>& strategy) {
    std::ostringstream stream;
    strategy->Print(&stream);
    return stream.str();
}

// Keeps the order of logging and filters by channel, so that lines other components write while
// the sink is listening do not disturb the exact comparisons.
std::vector<std::string> Messages(const tavrin::test::CapturingLogSink& sink) {
    std::vector<std::string> messages;
    for (const auto& line : sink.Lines()) {
        if (line.channel == "Impairment") {
            messages.push_back(line.message);
        }
    }
    return messages;
}

// The name must stay equal to the channel that Messages filters on; otherwise the tests would see
// no lines at all and the cases that expect some would fail.
std::shared_ptr<logging::Logger> MakeLogger() {
    return std::make_shared<logging::Logger>("Impairment", boost::none, false);
}

// Holds for a rate of 0.25 only. RTP loss has no count setting, so the printed count is 1.
const std::string kRtpDrop = "RtpDispatchDecoratorStrategy[SuccessiveDispatchStrategy[dropRate_=0.25, dropCount_=1]]";

// One setting at a time: the composites it reaches, printed, and the line it logs (none when it does
// not take effect).
TEST(InstrumentedSocketOptionsToDropStrategiesTest, EachSettingReachesItsCompositesAndLogsItsLine) {
    // One row of the table: set changes a fresh Options, the four texts are what each composite
    // then prints ("" for an empty one), and lines are the complete log in order. Rows are filled
    // by position, incoming before outgoing and UDP before TCP.
    struct Case {
        std::string name;
        std::function<void(Options*)> set;
        std::string incomingUdp, outgoingUdp, incomingTcp, outgoingTcp;
        std::vector<std::string> lines;
    };
    // The fields are delay, interval, duration in that order, while the printed form puts the
    // duration before the interval; mixing the two up would swap 100ms and 20ms.
    const Options::BurstLatency burst{5ms, 100ms, 20ms};
    // The delay is printed in microseconds, so 5ms appears as 5000us; the other two stay in
    // milliseconds.
    const std::string burstPrinted = "BurstLatencyDispatchStrategy[delay_= 5000us, duration_= 20ms, interval_= 100ms]";
    // Starts with a space because each case puts its direction, and the transport if there is one,
    // in front.
    const std::string burstLine = " burstLatency set to [5ms] delay with interval of [100ms] and [20ms] duration";
    // Some setters capture burst by reference, so it has to outlive the loop that runs them.
    const std::vector<Case> cases{
        {"nothing", [](Options*) {}, "", "", "", "", {}},
        {"incoming RTP loss",
         [](Options* o) { o->incomingRtpLossRate = 0.25f; },
         kRtpDrop,
         "",
         "",
         "",
         {"Incoming RTP drop rate set to [25%]"}},
        {"outgoing RTP loss",
         [](Options* o) { o->outgoingRtpLossRate = 0.25f; },
         "",
         kRtpDrop,
         "",
         "",
         {"Outgoing RTP drop rate set to [25%]"}},
        {"incoming RTCP loss",
         [](Options* o) { o->incomingRtcpLossRate = 0.5f; },
         "RtcpDispatchDecoratorStrategy[SuccessiveDispatchStrategy[dropRate_=0.5, dropCount_=1]]",
         "",
         "",
         "",
         {"Incoming RTCP drop rate set to [50%]"}},
        {"outgoing RTCP loss",
         [](Options* o) { o->outgoingRtcpLossRate = 0.5f; },
         "",
         "RtcpDispatchDecoratorStrategy[SuccessiveDispatchStrategy[dropRate_=0.5, dropCount_=1]]",
         "",
         "",
         {"Outgoing RTCP drop rate set to [50%]"}},
        {"incoming loss without a count drops one at a time",
         [](Options* o) {
             // A missing count falls back to 1, both in the strategy and in the logged line. The
             // rate is logged as a percentage: 0.1 becomes 10%.
             o->incomingLoss = Options::Loss{0.1f, std::nullopt};
         },
         "SuccessiveDispatchStrategy[dropRate_=0.1, dropCount_=1]",
         "",
         "",
         "",
         {"Incoming drop rate set to [10%] Dropping [1] packet(s) at a time."}},
        {"outgoing loss with a count",
         [](Options* o) {
             o->outgoingLoss = Options::Loss{0.5f, 3u};
         },
         "",
         "SuccessiveDispatchStrategy[dropRate_=0.5, dropCount_=3]",
         "",
         "",
         {"Outgoing drop rate set to [50%] Dropping [3] packet(s) at a time."}},
        {"a loss count without a rate",
         [](Options* o) {
             // The rate is what turns loss on: a count alone adds no strategy and logs nothing.
             o->incomingLoss = Options::Loss{std::nullopt, 3u};
         },
         "",
         "",
         "",
         "",
         {}},
        {"incoming out of order",
         [](Options* o) {
             // Reordering is wrapped in the RTP decorator, unlike plain loss, which stands in the
             // composite undecorated.
             o->incomingOutOfOrder = Options::OutOfOrder{0.5f, 30u};
         },
         "RtpDispatchDecoratorStrategy[OutOfOrderDispatchStrategy[outOfOrderRate_= 0.5, maxMillisecondsDelay_=30ms]]",
         "",
         "",
         "",
         {"Incoming out of order rate set to [50%] Maximum delay set to [30ms]"}},
        {"out of order without its maximum delay",
         [](Options* o) {
             // Unlike the loss count, the maximum delay has no default, so the rate by itself has
             // no effect.
             o->outgoingOutOfOrder = Options::OutOfOrder{0.5f, std::nullopt};
         },
         "",
         "",
         "",
         "",
         {}},
        {"incoming throughput with a maximum delay",
         [](Options* o) {
             o->incomingThroughput = Options::Throughput{64000.0f, 250ms};
         },
         "ThroughputDispatchStrategy[throughputBps_=64000 bps, maxDelay_=250ms]",
         "",
         "",
         "",
         {"Incoming throughput set to [64000] bps with Maximum delay set to [250ms]"}},
        {"outgoing throughput without a maximum delay",
         [](Options* o) {
             // Here the maximum delay is optional: the strategy is still made, and both its text
             // and the log show N/A.
             o->outgoingThroughput = Options::Throughput{64000.0f, std::nullopt};
         },
         "",
         "ThroughputDispatchStrategy[throughputBps_=64000 bps, maxDelay_=N/A]",
         "",
         "",
         {"Outgoing throughput set to [64000] bps with Maximum delay set to [N/A]"}},
        {"overall and UDP delays add up on UDP only",
         [](Options* o) {
             // The two delays stay separate members instead of being merged into one of 70ms. The
             // overall one goes to UDP and TCP alike yet is logged once.
             o->incomingDelay = 50ms;
             o->incomingUdpDelay = 20ms;
         },
         "DelayDispatchStrategy[delay_= 50ms]DelayDispatchStrategy[delay_= 20ms]",
         "",
         "DelayDispatchStrategy[delay_= 50ms]",
         "",
         {"Incoming Overall Delay set to [50ms]", "Incoming UDP Overall Delay set to [20ms]"}},
        {"outgoing overall and TCP delays",
         [](Options* o) {
             o->outgoingDelay = 50ms;
             o->outgoingTcpDelay = 20ms;
         },
         "",
         "DelayDispatchStrategy[delay_= 50ms]",
         "",
         "DelayDispatchStrategy[delay_= 50ms]DelayDispatchStrategy[delay_= 20ms]",
         {"Outgoing Overall Delay set to [50ms]", "Outgoing TCP Overall Delay set to [20ms]"}},
        {"incoming TCP and outgoing UDP delays",
         [](Options* o) {
             // TCP is set first, but the UDP line is expected first: the order of the log comes
             // from the conversion, not from the order of assignment.
             o->incomingTcpDelay = 7ms;
             o->outgoingUdpDelay = 9ms;
         },
         "",
         "DelayDispatchStrategy[delay_= 9ms]",
         "DelayDispatchStrategy[delay_= 7ms]",
         "",
         {"Outgoing UDP Overall Delay set to [9ms]", "Incoming TCP Overall Delay set to [7ms]"}},
        {"incoming burst latency reaches both transports",
         [&](Options* o) { o->incomingBurstLatency = burst; },
         burstPrinted,
         "",
         burstPrinted,
         "",
         {"Incoming" + burstLine}},
        {"outgoing burst latency reaches both transports",
         [&](Options* o) { o->outgoingBurstLatency = burst; },
         "",
         burstPrinted,
         "",
         burstPrinted,
         {"Outgoing" + burstLine}},
        {"UDP and TCP burst latencies",
         [&](Options* o) {
             o->incomingUdpBurstLatency = burst;
             o->outgoingUdpBurstLatency = burst;
             o->incomingTcpBurstLatency = burst;
             o->outgoingTcpBurstLatency = burst;
         },
         burstPrinted,
         burstPrinted,
         burstPrinted,
         burstPrinted,
         {"Incoming UDP" + burstLine, "Outgoing UDP" + burstLine, "Incoming TCP" + burstLine,
          "Outgoing TCP" + burstLine}},
        {"a burst latency without its interval",
         [](Options* o) {
             // The missing middle field is the interval; a delay and a duration without it make no
             // strategy and no line.
             o->incomingBurstLatency = Options::BurstLatency{5ms, std::nullopt, 20ms};
         },
         "",
         "",
         "",
         "",
         {}},
    };
    // One converter serves all cases, so anything it carried over from one conversion would show
    // up in the next case's comparison.
    const InstrumentedSocketOptionsToDropStrategies converter;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each case and before the conversion, so it catches that conversion's lines
        // and none from the case before.
        const tavrin::test::CapturingLogSink sink;
        Options options;
        c.set(&options);
        const auto strategies = converter.ConvertSocketOptionsToDropStrategies(options, MakeLogger());
        // Composites exist even when nothing is set for them. This has to be an assertion that
        // ends the test, since Printed dereferences each pointer next.
        ASSERT_TRUE(strategies.incomingUdp && strategies.outgoingUdp && strategies.incomingTcp &&
                    strategies.outgoingTcp);
        EXPECT_EQ(Printed(strategies.incomingUdp), c.incomingUdp);
        EXPECT_EQ(Printed(strategies.outgoingUdp), c.outgoingUdp);
        EXPECT_EQ(Printed(strategies.incomingTcp), c.incomingTcp);
        EXPECT_EQ(Printed(strategies.outgoingTcp), c.outgoingTcp);
        // Compares the whole list, so an extra or repeated line fails as well as a missing one.
        EXPECT_EQ(Messages(sink), c.lines);
    }
}

// With everything set, the UDP composite holds every kind in its fixed order and the TCP one only the
// delays and burst latencies; the lines come in the same order.
TEST(InstrumentedSocketOptionsToDropStrategiesTest, EverySettingTogetherKeepsTheFixedOrder) {
    Options options;
    options.incomingRtpLossRate = 0.25f;
    options.incomingRtcpLossRate = 0.5f;
    options.incomingLoss = Options::Loss{0.5f, 2u};
    options.incomingOutOfOrder = Options::OutOfOrder{0.5f, 30u};
    options.incomingThroughput = Options::Throughput{64000.0f, std::nullopt};
    // The three delays, like the burst latencies below, have different values, so a setting that
    // landed in the wrong composite or place would change the printed text.
    options.incomingDelay = 1ms;
    options.incomingUdpDelay = 2ms;
    options.incomingTcpDelay = 3ms;
    options.incomingBurstLatency = Options::BurstLatency{1ms, 100ms, 2ms};
    options.incomingUdpBurstLatency = Options::BurstLatency{3ms, 100ms, 4ms};
    options.incomingTcpBurstLatency = Options::BurstLatency{5ms, 100ms, 6ms};
    const tavrin::test::CapturingLogSink sink;
    const auto strategies =
        InstrumentedSocketOptionsToDropStrategies().ConvertSocketOptionsToDropStrategies(options, MakeLogger());

    EXPECT_EQ(Printed(strategies.incomingUdp),
              kRtpDrop +
                  "RtcpDispatchDecoratorStrategy[SuccessiveDispatchStrategy[dropRate_=0.5, dropCount_=1]]"
                  "SuccessiveDispatchStrategy[dropRate_=0.5, dropCount_=2]"
                  "RtpDispatchDecoratorStrategy[OutOfOrderDispatchStrategy[outOfOrderRate_= 0.5, "
                  "maxMillisecondsDelay_=30ms]]"
                  "ThroughputDispatchStrategy[throughputBps_=64000 bps, maxDelay_=N/A]"
                  "DelayDispatchStrategy[delay_= 1ms]DelayDispatchStrategy[delay_= 2ms]"
                  "BurstLatencyDispatchStrategy[delay_= 1000us, duration_= 2ms, interval_= 100ms]"
                  "BurstLatencyDispatchStrategy[delay_= 3000us, duration_= 4ms, interval_= 100ms]");
    // Loss, reordering and throughput are set above but do not appear here. The overall delay and
    // burst latency each come before the TCP one of their kind.
    EXPECT_EQ(Printed(strategies.incomingTcp),
              "DelayDispatchStrategy[delay_= 1ms]DelayDispatchStrategy[delay_= 3ms]"
              "BurstLatencyDispatchStrategy[delay_= 1000us, duration_= 2ms, interval_= 100ms]"
              "BurstLatencyDispatchStrategy[delay_= 5000us, duration_= 6ms, interval_= 100ms]");
    EXPECT_EQ(Printed(strategies.outgoingUdp), "");
    EXPECT_EQ(Printed(strategies.outgoingTcp), "");
    const auto lines = Messages(sink);
    // Eleven settings give one line each: five for loss, reordering and throughput, three delays
    // and three burst latencies. The overall ones reach two composites without a second line.
    ASSERT_EQ(lines.size(), 11u);
    EXPECT_EQ(lines.front(), "Incoming RTP drop rate set to [25%]");
    EXPECT_EQ(lines[4], "Incoming throughput set to [64000] bps with Maximum delay set to [N/A]");
    EXPECT_EQ(lines.back(), "Incoming TCP burstLatency set to [5ms] delay with interval of [100ms] and [6ms] duration");
}

// What the composites do: certain loss of one class drops only that class, delays add up per
// transport, and an empty composite passes everything at once.
TEST(InstrumentedSocketOptionsToDropStrategiesTest, CompositesActOnlyOnTheirClassOfPacket) {
    // A rate of 1 makes the loss certain, so the verdicts do not depend on chance. RTP is dropped
    // on the way in and RTCP on the way out, which shows that the directions are independent.
    Options options;
    options.incomingRtpLossRate = 1.0f;
    options.outgoingRtcpLossRate = 1.0f;
    options.incomingDelay = 50ms;
    options.incomingUdpDelay = 20ms;
    const auto strategies =
        InstrumentedSocketOptionsToDropStrategies().ConvertSocketOptionsToDropStrategies(options, MakeLogger());
    // The two flags are for UDP; over TCP each packet is expected to pass.
    struct Case {
        std::string name;
        std::vector<uint8_t> bytes;
        bool incomingDispatched;
        bool outgoingDispatched;
    };
    // RTP and RTCP share the first byte 0x80 here, so it is the second byte that tells them apart.
    const std::vector<Case> cases{
        {"RTP", {0x80, 0x60, 0x00, 0x01}, false, true},
        {"RTCP receiver report", {0x80, 0xC9, 0x00, 0x01}, true, false},
        {"STUN", {0x00, 0x01, 0x00, 0x00}, true, true},
        {"DTLS", {22, 0xFE, 0xFD, 0x00}, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto packet = std::make_shared<BytesPacket>(c.bytes);
        // Strategies add to the delay they are handed, so it starts at zero and is reset before
        // each further call; otherwise the incoming 70ms would leak into the outgoing check.
        std::chrono::microseconds delay(0);
        EXPECT_EQ(strategies.incomingUdp->ShouldDispatchPacket(packet, &delay), c.incomingDispatched);
        // The delay is checked just for packets that pass: 50ms overall plus 20ms for UDP is 70ms.
        // For a dropped one the test expects nothing about it.
        if (c.incomingDispatched) {
            EXPECT_EQ(delay, 70ms);
        }
        delay = std::chrono::microseconds(0);
        EXPECT_EQ(strategies.outgoingUdp->ShouldDispatchPacket(packet, &delay), c.outgoingDispatched);
        EXPECT_EQ(delay, std::chrono::microseconds(0));
        delay = std::chrono::microseconds(0);
        // The incoming RTP loss of 1 does not reach TCP, so even the RTP packet passes, with the
        // overall 50ms alone.
        EXPECT_TRUE(strategies.incomingTcp->ShouldDispatchPacket(packet, &delay));
        EXPECT_EQ(delay, 50ms);
        delay = std::chrono::microseconds(0);
        EXPECT_TRUE(strategies.outgoingTcp->ShouldDispatchPacket(packet, &delay));
        EXPECT_EQ(delay, std::chrono::microseconds(0));
    }
}

// A burst latency whose interval does not exceed its delay and duration stops the conversion, after
// its line.
TEST(InstrumentedSocketOptionsToDropStrategiesTest, AnImpossibleBurstLatencyFailsTheConversion) {
    Options options;
    options.outgoingDelay = 5ms;
    // The boundary case: delay 50ms plus duration 10ms equals the interval of 60ms, and equality
    // is already refused.
    options.outgoingBurstLatency = Options::BurstLatency{50ms, 60ms, 10ms};
    const tavrin::test::CapturingLogSink sink;
    EXPECT_THROW(
        InstrumentedSocketOptionsToDropStrategies().ConvertSocketOptionsToDropStrategies(options, MakeLogger()),
        system::TavrinException);
    // The delay is handled before the burst latency, so its line is there too, and the burst line
    // is written before the exception. The sink lives outside the throwing statement and keeps
    // both.
    EXPECT_EQ(Messages(sink),
              (std::vector<std::string>{
                  "Outgoing Overall Delay set to [5ms]",
                  "Outgoing burstLatency set to [50ms] delay with interval of [60ms] and [10ms] duration",
              }));
}

}  // namespace
}  // namespace test
}  // namespace webrtc
}  // namespace tavrin
