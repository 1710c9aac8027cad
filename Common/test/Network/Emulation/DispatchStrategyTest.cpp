/*
 * Runs the emulation's dispatch strategies, alone and chained, against a settable clock and
 * scripted random draws, so that each expected leave time or drop can be worked out by hand. Many
 * tests hand an EmulatedLink a list of arrivals and compare the departures, sorted by leave time,
 * and the set of dropped packets. Others call ShouldDispatchPacket directly and read its verdict
 * and the delay it adds through the pointer. A strategy that measures time has to share the clock
 * of the link that runs it. Log throttling outlives a single test, so tests that check log lines
 * first move the throttle clock forward.
 */
#include "EmulationTestSupport.h"

#include "Common/Network/BurstLatencyDispatchStrategy.h"
#include "Common/Network/CompositeDispatchStrategyBuilder.h"
#include "Common/Network/DelayDispatchStrategy.h"
#include "Common/Network/OutOfOrderDispatchStrategy.h"
#include "Common/Network/SuccessiveDispatchStrategy.h"
#include "Common/Network/ThroughputDispatchStrategy.h"
#include "CommonTest/CapturingLogSink.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tavrin {
namespace test {
namespace {

using network::BurstLatencyDispatchStrategy;
using network::CompositeDispatchStrategyBuilder;
using network::DelayDispatchStrategy;
using network::OutOfOrderDispatchStrategy;
using network::SuccessiveDispatchStrategy;
using network::ThroughputDispatchStrategy;

// Microseconds in a millisecond. Arrival and leave times are plain int64_t microseconds, so 25 *
// kMs stands for 25 ms.
constexpr int64_t kMs = 1000;

// Each call makes a new logger, but throttling is not tied to it: a line suppressed under one
// logger is still counted in the next line written through another.
std::shared_ptr<logging::Logger> TestLogger() {
    return std::make_shared<logging::Logger>("EmulationTest", boost::none, false);
}

// Keeps the order of the sink, so the first and last elements are the earliest and latest matching
// lines. Filtering by text keeps unrelated log output from changing the counts the tests assert.
std::vector<std::string> MessagesContaining(const CapturingLogSink& sink, const std::string& text) {
    std::vector<std::string> messages;
    for (const auto& line : sink.Lines()) {
        if (line.message.find(text) != std::string::npos) {
            messages.push_back(line.message);
        }
    }
    return messages;
}

// Earlier tests of the same program may have left suppressed lines that the first line reports.
bool StartsWith(const std::string& text, const std::string& prefix) {
    // A text shorter than the prefix compares as unequal, and position 0 is valid even for an
    // empty text, so a short line fails the check instead of throwing.
    return text.compare(0, prefix.size(), prefix) == 0;
}

// Every packet at the same size unless a case says otherwise.
std::vector<PacketIn> At(const std::vector<int64_t>& times, uint64_t size = 100) {
    // A packet's position in this list is its identity in the results: departures and drops refer
    // to it by that index.
    std::vector<PacketIn> packets;
    for (const auto time : times) {
        packets.push_back(PacketIn{time, size});
    }
    return packets;
}

TEST(DelayDispatchStrategyTest, HoldsEveryPacketByTheDelayKeepingTheirOrder) {
    EmulatedLink link;
    const auto result =
        link.Run(std::make_shared<DelayDispatchStrategy>(milliseconds(500)), At({0, 10 * kMs, 10 * kMs, 25 * kMs}));
    // The two packets that arrive together at 10 ms both leave at 510 ms, and the list fixes their
    // order too: equal leave times must keep the order of arrival.
    EXPECT_EQ(result.departures,
              (std::vector<Departure>{{0, 500 * kMs}, {1, 510 * kMs}, {2, 510 * kMs}, {3, 525 * kMs}}));
    EXPECT_TRUE(result.dropped.empty());
}

TEST(DelayDispatchStrategyTest, AddsToTheDelayItIsGiven) {
    DelayDispatchStrategy strategy(milliseconds(500));
    // The delay is both input and output. Starting at 7 us rather than 0 tells adding from
    // assigning: an assignment would give 500000 us, not 500007.
    microseconds delay(7);
    EXPECT_TRUE(strategy.ShouldDispatchPacket(nullptr, &delay));
    EXPECT_EQ(delay, microseconds(500007));
}

TEST(BurstLatencyDispatchStrategyTest, DelaysTheBurstAndReleasesItsTailInOrder) {
    // Delay 10 ms, interval 200 ms, duration 30 ms; the first packet at 0 puts the first burst at
    // [200 ms, 240 ms).
    struct Case {
        int64_t at;
        int64_t leaves;
        const char* why;
    };
    // The burst end is start + delay + duration, 200 + 10 + 30 = 240 ms. Up to 230 ms a full delay
    // still ends inside that span; the packet at 235 ms would leave at 245 ms, so it is cut to the
    // end at 240 ms. After the burst, one packet moves the schedule by one interval at most, which
    // is why the packet at 1000 ms only reaches the burst at 600 ms and three undelayed packets
    // are needed to catch up.
    const std::vector<Case> cases = {
        {0, 0, "first packet schedules the burst"},
        {100 * kMs, 100 * kMs, "before the burst"},
        {200 * kMs, 210 * kMs, "burst start: full delay"},
        {210 * kMs, 220 * kMs, "inside the burst: full delay"},
        {235 * kMs, 240 * kMs, "tail: held to the burst end, which moves to 240.1 ms"},
        {236 * kMs, 240100, "tail: 100 us after the previous tail packet"},
        {240200, 240200, "burst over: schedule moves to [400 ms, 440 ms)"},
        {300 * kMs, 300 * kMs, "before the next burst"},
        {405 * kMs, 415 * kMs, "second burst"},
        {1000 * kMs, 1000 * kMs, "after a pause: catches up to 600 ms, undelayed"},
        {1001 * kMs, 1001 * kMs, "catches up to 800 ms, undelayed"},
        {1002 * kMs, 1002 * kMs, "catches up to 1000 ms, undelayed"},
        {1003 * kMs, 1013 * kMs, "inside the burst [1000 ms, 1040 ms)"},
    };
    std::vector<PacketIn> packets;
    for (const auto& testCase : cases) {
        packets.push_back(PacketIn{testCase.at, 100});
    }
    // The strategy below reads this link's clock. With a clock of its own that nobody advances, it
    // would see each packet arrive at the same moment and never reach a burst.
    EmulatedLink link;
    const auto result = link.Run(std::make_shared<BurstLatencyDispatchStrategy>(milliseconds(10), milliseconds(200),
                                                                                milliseconds(30), link.Clock()),
                                 packets);
    // The loop below visits only packets that left, so a dropped packet would go unnoticed without
    // this check.
    ASSERT_EQ(result.departures.size(), cases.size());
    // The sequence number finds the case again because the packets were added in the order of the
    // cases.
    for (const auto& departure : result.departures) {
        EXPECT_EQ(departure.atMicroseconds, cases[departure.sequence].leaves) << cases[departure.sequence].why;
    }
    // Departure order: by leave time, the tail in its order of arrival.
    std::vector<uint64_t> order;
    for (const auto& departure : result.departures) {
        order.push_back(departure.sequence);
    }
    // Full delays and tail delays must not cross: the packet from 210 ms leaves at 220 ms, ahead
    // of the tail at 240 and 240.1 ms.
    EXPECT_EQ(order, (std::vector<uint64_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
}

TEST(BurstLatencyDispatchStrategyTest, GivesTheRemainderOfTheBurstInTheTail) {
    auto clock = std::make_shared<SettableTimeProvider>(0, 0);
    BurstLatencyDispatchStrategy strategy(milliseconds(10), milliseconds(200), milliseconds(30), clock);
    microseconds delay(0);
    // This first call only puts the burst at 200 ms, counted from the clock's 0. Without it the
    // call at 235 ms would be the one that starts the schedule.
    strategy.ShouldDispatchPacket(nullptr, &delay);
    clock->Advance(milliseconds(235));
    EXPECT_TRUE(strategy.ShouldDispatchPacket(nullptr, &delay));
    // The end of the burst at 240 ms less the current 235 ms.
    EXPECT_EQ(delay, milliseconds(5));
    // Cleared so that the next expectation reads the delay of that call alone.
    delay = microseconds(0);
    clock->Advance(milliseconds(1));
    EXPECT_TRUE(strategy.ShouldDispatchPacket(nullptr, &delay));
    // The previous tail packet moved the end to 240.1 ms, so at 236 ms there are 4.1 ms left.
    // Without the 100 us step both tail packets would leave at the same instant.
    EXPECT_EQ(delay, microseconds(4100));
}

TEST(BurstLatencyDispatchStrategyTest, RefusesAnIntervalNotLongerThanDelayAndDuration) {
    auto clock = std::make_shared<SettableTimeProvider>(0, 0);
    // 40 ms equals 10 + 30 exactly, so this pins the comparison as strict: an interval equal to
    // the sum is refused, and 41 ms further down is accepted. The message gives the delay in
    // microseconds and the other two values in milliseconds.
    EXPECT_NE(TavrinExceptionText([&] {
                  BurstLatencyDispatchStrategy(milliseconds(10), milliseconds(40), milliseconds(30), clock);
              }).find("Interval [40ms] needs to be larger than delay [10000us] + than duration [30ms]"),
              std::string::npos);
    // An interval of 0 would never move the schedule.
    EXPECT_NE(TavrinExceptionText([&] {
                  BurstLatencyDispatchStrategy(milliseconds(0), milliseconds(0), milliseconds(0), clock);
              }).find("Interval [0ms] needs to be larger than"),
              std::string::npos);
    // The extra parentheses are needed because the preprocessor splits macro arguments at commas
    // inside braces.
    EXPECT_NO_THROW((BurstLatencyDispatchStrategy{milliseconds(10), milliseconds(41), milliseconds(30), clock}));
}

TEST(DispatchStrategyArgumentsTest, ValuesOutOfRangeAreRefusedNotWrapped) {
    auto clock = std::make_shared<SettableTimeProvider>(0, 0);
    auto generator = std::make_shared<ScriptedRandomGenerator>(std::vector<float>{0.5f});
    // NaN compares false with everything, so a range check written as "below 0 or above 1" would
    // let it through. The NaN cases below guard against that form.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    // The largest whole number of milliseconds whose microsecond count still fits in int64_t. It
    // leaves less than 1 ms of headroom, so adding it to almost any clock reading would overflow.
    const auto huge = milliseconds(std::numeric_limits<int64_t>::max() / 1000);
    // Construction sits in a function so that it runs inside TavrinExceptionText, where the
    // exception can be caught, and not while the table is being built.
    struct Case {
        const char* name;
        std::function<void()> create;
        const char* message;
    };
    // The case with huge uses braces on purpose: DelayDispatchStrategy(huge); as a statement would
    // declare a variable named huge and construct nothing from the value. The smallest positive
    // float is refused as a throughput although it is above 0, because dividing it by 8 for bytes
    // per second rounds to 0, which would later be a divisor.
    const std::vector<Case> cases = {
        {"negative delay", [&] { DelayDispatchStrategy(milliseconds(-1)); },
         "Delay [-1ms] needs to be between 0 and ["},
        {"delay overflowing microseconds", [&] { DelayDispatchStrategy{huge}; }, "Delay ["},
        {"negative burst delay",
         [&] { BurstLatencyDispatchStrategy(milliseconds(-5), milliseconds(200), milliseconds(30), clock); },
         "Burst delay [-5ms]"},
        {"negative burst duration",
         [&] { BurstLatencyDispatchStrategy(milliseconds(10), milliseconds(200), milliseconds(-300), clock); },
         "Burst duration [-300ms]"},
        {"burst interval overflowing microseconds",
         [&] { BurstLatencyDispatchStrategy(milliseconds(10), huge, milliseconds(30), clock); }, "Burst interval ["},
        {"loss rate above 1", [&] { SuccessiveDispatchStrategy(generator, 1.5f, 1); },
         "Drop rate [1.5] needs to be a fraction between 0 and 1"},
        {"negative loss rate", [&] { SuccessiveDispatchStrategy(generator, -0.1f, 1); }, "Drop rate [-0.1]"},
        {"loss rate NaN", [&] { SuccessiveDispatchStrategy(generator, nan, 1); }, "Drop rate [nan]"},
        {"loss rate infinite", [&] { SuccessiveDispatchStrategy(generator, infinity, 1); }, "Drop rate [inf]"},
        {"drop count 0", [&] { SuccessiveDispatchStrategy(generator, 0.5f, 0); },
         "Drop count [0] needs to be at least 1"},
        {"out-of-order rate above 1",
         [&] { OutOfOrderDispatchStrategy(generator, generator, 1.01f, milliseconds(10), TestLogger()); },
         "Out-of-order rate [1.01]"},
        {"out-of-order rate NaN",
         [&] { OutOfOrderDispatchStrategy(generator, generator, nan, milliseconds(10), TestLogger()); },
         "Out-of-order rate [nan]"},
        {"negative out-of-order maximum",
         [&] { OutOfOrderDispatchStrategy(generator, generator, 0.5f, milliseconds(-10), TestLogger()); },
         "Out-of-order maximum delay [-10ms]"},
        {"zero throughput", [&] { ThroughputDispatchStrategy(0.0f, std::nullopt, clock); },
         "Throughput [0] bps needs to be a finite number greater than 0"},
        {"negative throughput", [&] { ThroughputDispatchStrategy(-8000.0f, std::nullopt, clock); },
         "Throughput [-8000] bps"},
        {"throughput NaN", [&] { ThroughputDispatchStrategy(nan, std::nullopt, clock); }, "Throughput [nan] bps"},
        {"infinite throughput", [&] { ThroughputDispatchStrategy(infinity, std::nullopt, clock); },
         "Throughput [inf] bps"},
        {"throughput that is 0 bytes per second",
         [&] { ThroughputDispatchStrategy(std::numeric_limits<float>::denorm_min(), std::nullopt, clock); },
         "needs to be a finite number greater than 0"},
        {"negative throughput maximum delay", [&] { ThroughputDispatchStrategy(8000.0f, milliseconds(-1), clock); },
         "Throughput maximum delay [-1ms]"},
    };
    for (const auto& testCase : cases) {
        // Only a part of the message is compared, mostly the name and the printed value, which
        // also shows that the right argument was blamed.
        EXPECT_NE(TavrinExceptionText(testCase.create).find(testCase.message), std::string::npos) << testCase.name;
    }
}

// Counterpart of the refusals above: both ends of the rate range are valid, and so are delays of 0
// and the largest drop count. A throughput of 1 bit/s is 0.125 bytes per second, which is small
// but not 0.
TEST(DispatchStrategyArgumentsTest, BoundaryValuesAreAccepted) {
    auto clock = std::make_shared<SettableTimeProvider>(0, 0);
    auto generator = std::make_shared<ScriptedRandomGenerator>(std::vector<float>{0.5f});
    EXPECT_NO_THROW(DelayDispatchStrategy{milliseconds(0)});
    EXPECT_NO_THROW((SuccessiveDispatchStrategy{generator, 0.0f, 1}));
    EXPECT_NO_THROW((SuccessiveDispatchStrategy{generator, 1.0f, std::numeric_limits<uint32_t>::max()}));
    EXPECT_NO_THROW((OutOfOrderDispatchStrategy{generator, generator, 1.0f, milliseconds(0), TestLogger()}));
    EXPECT_NO_THROW((ThroughputDispatchStrategy{1.0f, milliseconds(0), clock}));
}

// One run of the loss strategy. The number of draws is checked besides the drops, because packets
// inside a chain or a pass window must not use up random numbers.
struct LossCase {
    const char* name;
    float rate;
    uint32_t count;
    std::vector<float> draws;
    size_t packets;
    std::set<uint64_t> dropped;
    size_t drawsTaken;
};

TEST(SuccessiveDispatchStrategyTest, DropsInChainsFollowedByPassWindows) {
    // With count N above 1, a draw below the rate drops N packets, the next N pass, and only then
    // is there another draw. In the last case packet 0 draws 0.9 and passes, packet 1 draws 0.1
    // and takes packet 2 with it, 3 and 4 pass undrawn, 5 draws 0.2 and takes 6, and 7 and 8 pass:
    // three draws for nine packets, with 0.7 left unused.
    const std::vector<LossCase> cases = {
        {"rate 0 drops nothing but draws for every packet", 0.0f, 1, {0.0f}, 6, {}, 6},
        {"rate 1, count 3: three dropped, three passed", 1.0f, 3, {0.5f}, 10, {0, 1, 2, 6, 7, 8}, 2},
        {"count 1: independent draws, strictly below the rate",
         0.3f,
         1,
         {0.1f, 0.5f, 0.29f, 0.3f, 0.0f},
         5,
         {0, 2, 4},
         5},
        {"count 1: no pass window after a drop", 1.0f, 1, {0.5f}, 4, {0, 1, 2, 3}, 4},
        {"count 2: chain, then two packets pass undrawn", 0.5f, 2, {0.9f, 0.1f, 0.2f, 0.7f}, 9, {1, 2, 5, 6}, 3},
    };
    for (const auto& testCase : cases) {
        auto generator = std::make_shared<ScriptedRandomGenerator>(testCase.draws);
        std::vector<PacketIn> packets;
        for (size_t index = 0; index < testCase.packets; ++index) {
            // Arrivals are 1 ms apart, so a packet's expected leave time follows from its sequence
            // number alone.
            packets.push_back(PacketIn{static_cast<int64_t>(index) * kMs, 100});
        }
        EmulatedLink link;
        const auto result =
            link.Run(std::make_shared<SuccessiveDispatchStrategy>(generator, testCase.rate, testCase.count), packets);
        EXPECT_EQ(result.dropped, testCase.dropped) << testCase.name;
        // With rate 1 and count 3, only packets 0 and 6 draw. Drawing for the other eight would
        // leave the drops unchanged there but shift the script in cases with mixed values.
        EXPECT_EQ(generator->draws, testCase.drawsTaken) << testCase.name;
        // What passes leaves at once and in order.
        for (const auto& departure : result.departures) {
            EXPECT_EQ(departure.atMicroseconds, static_cast<int64_t>(departure.sequence) * kMs) << testCase.name;
        }
    }
}

TEST(OutOfOrderDispatchStrategyTest, DelaysTheDrawnShareByADrawnAmount) {
    // Ends any throttling window an earlier test left open; otherwise the first delay line here
    // could be suppressed.
    LogThrottleClock().Advance(std::chrono::seconds(10));
    CapturingLogSink sink;
    // Rate 0.5, at most 100 ms. Decisions: 0.1 delays, 0.7 passes, 0.5 passes (strictly below),
    // 0.49 delays. Amounts: 0.25 gives 25 ms, 0.125 gives 12.5 ms, rounded away from zero to 13.
    auto decisions = std::make_shared<ScriptedRandomGenerator>(std::vector<float>{0.1f, 0.7f, 0.5f, 0.49f});
    auto amounts = std::make_shared<ScriptedRandomGenerator>(std::vector<float>{0.25f, 0.125f});
    EmulatedLink link;
    const auto result = link.Run(
        std::make_shared<OutOfOrderDispatchStrategy>(decisions, amounts, 0.5f, milliseconds(100), TestLogger()),
        At({0, 10 * kMs, 20 * kMs, 30 * kMs}));
    // Packet 0 leaves at 0 + 25 ms and so falls behind packets 1 and 2, which pass undelayed at 10
    // and 20 ms. Packet 3 leaves at 30 + 13 = 43 ms.
    EXPECT_EQ(result.departures, (std::vector<Departure>{{1, 10 * kMs}, {2, 20 * kMs}, {0, 25 * kMs}, {3, 43 * kMs}}));
    EXPECT_EQ(decisions->draws, 4u);
    // An amount is drawn only for a packet that is to be delayed: two of the four here.
    EXPECT_EQ(amounts->draws, 2u);
    // The second line falls inside the first one's throttling window.
    const auto lines = MessagesContaining(sink, "Delaying packet by");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(StartsWith(lines[0], "Delaying packet by [25ms] ms, with average delay being [25] ms")) << lines[0];

    // Moves past the throttling window so that the next delay line is written and carries the
    // count of the suppressed one.
    LogThrottleClock().Advance(std::chrono::seconds(3));
    auto oneMore = std::make_shared<OutOfOrderDispatchStrategy>(
        std::make_shared<ScriptedRandomGenerator>(std::vector<float>{0.0f}),
        std::make_shared<ScriptedRandomGenerator>(std::vector<float>{0.5f}), 1.0f, milliseconds(10), TestLogger());
    microseconds delay(0);
    oneMore->ShouldDispatchPacket(nullptr, &delay);
    EXPECT_EQ(delay, milliseconds(5));
    // The average is 5 and not a mix with the earlier 25 and 13 ms, so the mean belongs to one
    // strategy object. The count of suppressed lines does not: it carries over from the first
    // strategy to this one.
    EXPECT_EQ(MessagesContaining(sink, "Delaying packet by").back(),
              "Delaying packet by [5ms] ms, with average delay being [5] ms -- dropped [1] such message(s) in the past "
              "[2s]");
}

TEST(OutOfOrderDispatchStrategyTest, ReportsTheRunningMeanOfTheDelays) {
    CapturingLogSink sink;
    OutOfOrderDispatchStrategy strategy(
        std::make_shared<ScriptedRandomGenerator>(std::vector<float>{0.0f}),
        std::make_shared<ScriptedRandomGenerator>(std::vector<float>{0.25f, 0.125f, 0.0f}), 1.0f, milliseconds(100),
        TestLogger());
    for (int packet = 0; packet < 3; ++packet) {
        // Each step leaves the previous throttling window, so all three calls write a line.
        LogThrottleClock().Advance(std::chrono::seconds(3));
        microseconds delay(0);
        strategy.ShouldDispatchPacket(nullptr, &delay);
    }
    const auto lines = MessagesContaining(sink, "Delaying packet by");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_TRUE(StartsWith(lines[0], "Delaying packet by [25ms] ms, with average delay being [25] ms")) << lines[0];
    // (25 + 13) / 2 = 19. The whole line can be compared from here on, since nothing was
    // suppressed between these calls and no count is appended.
    EXPECT_EQ(lines[1], "Delaying packet by [13ms] ms, with average delay being [19] ms");
    // (25 + 13 + 0) / 3 = 12.67, printed as 13. A delay of 0 still counts towards the mean and is
    // still logged.
    EXPECT_EQ(lines[2], "Delaying packet by [0ms] ms, with average delay being [13] ms");
}

TEST(OutOfOrderDispatchStrategyTest, RateZeroDelaysNothingAndRateOneDelaysEveryPacket) {
    LogThrottleClock().Advance(std::chrono::seconds(10));
    CapturingLogSink sink;
    {
        // The decision drawn is 0.0, the lowest value in the range, and it still must not be below
        // a rate of 0. That is what makes the comparison strict at this end.
        auto amounts = std::make_shared<ScriptedRandomGenerator>(std::vector<float>{0.5f});
        EmulatedLink link;
        const auto result = link.Run(std::make_shared<OutOfOrderDispatchStrategy>(
                                         std::make_shared<ScriptedRandomGenerator>(std::vector<float>{0.0f}), amounts,
                                         0.0f, milliseconds(100), TestLogger()),
                                     At({0, kMs, 2 * kMs}));
        EXPECT_EQ(result.departures, (std::vector<Departure>{{0, 0}, {1, kMs}, {2, 2 * kMs}}));
        EXPECT_EQ(amounts->draws, 0u);
        // Has to be checked before the next block, which writes delay lines to the same sink.
        EXPECT_TRUE(MessagesContaining(sink, "Delaying packet by").empty());
    }
    {
        // Amounts near 1 stay within the maximum: 0.9999 * 100 rounds to 100.
        auto amounts = std::make_shared<ScriptedRandomGenerator>(std::vector<float>{0.9999f, 0.0f, 0.5f});
        EmulatedLink link;
        const auto result = link.Run(std::make_shared<OutOfOrderDispatchStrategy>(
                                         std::make_shared<ScriptedRandomGenerator>(std::vector<float>{0.999f}), amounts,
                                         1.0f, milliseconds(100), TestLogger()),
                                     At({0, kMs, 2 * kMs}));
        // Amounts of 100, 0 and 50 ms are added to arrivals at 0, 1 and 2 ms. Packet 0 leaves
        // last, at exactly the maximum.
        EXPECT_EQ(result.departures, (std::vector<Departure>{{1, kMs}, {2, 52 * kMs}, {0, 100 * kMs}}));
    }
}

TEST(OutOfOrderDispatchStrategyTest, AnAmountOutsideTheGeneratorsRangeStaysWithinTheMaximum) {
    OutOfOrderDispatchStrategy strategy(std::make_shared<ScriptedRandomGenerator>(std::vector<float>{0.0f}),
                                        std::make_shared<ScriptedRandomGenerator>(std::vector<float>{-3.0f, 7.0f}),
                                        1.0f, milliseconds(100), TestLogger());
    // Starting at 20 us makes a lowered delay visible. The draw of -3 counts as 0 and leaves the
    // 20 us alone; the draw of 7 counts as 1 and adds the full 100 ms, not 700.
    microseconds delay(20);
    strategy.ShouldDispatchPacket(nullptr, &delay);
    EXPECT_EQ(delay, microseconds(20)) << "a negative draw must not lower the delay";
    strategy.ShouldDispatchPacket(nullptr, &delay);
    EXPECT_EQ(delay, microseconds(20) + milliseconds(100));
}

// One run of the throughput strategy. No maxDelay means packets queue without limit, so nothing is
// dropped for waiting too long.
struct ThroughputCase {
    const char* name;
    float bitsPerSecond;
    std::optional<milliseconds> maxDelay;
    std::vector<PacketIn> packets;
    std::vector<Departure> departures;
    std::set<uint64_t> dropped;
};

TEST(ThroughputDispatchStrategyTest, QueuesPacketsBehindTheLink) {
    // A packet waits until the link is free, then extends the busy time by its own size over the
    // rate. In the first case packet 1 arrives at 30 ms, waits 70 ms and keeps the link busy until
    // 200 ms; packet 2 then needs a full second, up to 1200 ms, just when packet 3 arrives. In the
    // second case packet 2 waits exactly 50 ms and passes, so the maximum itself is allowed.
    const std::vector<ThroughputCase> cases = {
        {"1000 bytes/s: a 100-byte packet occupies the link for 100 ms",
         8000.0f,
         std::nullopt,
         {{0, 100}, {30 * kMs, 100}, {50 * kMs, 1000}, {1200 * kMs, 10}},
         {{0, 0}, {1, 100 * kMs}, {2, 200 * kMs}, {3, 1200 * kMs}},
         {}},
        {"maximum delay 50 ms: a packet that would wait 70 ms is dropped and costs no link time",
         8000.0f,
         milliseconds(50),
         {{0, 100}, {30 * kMs, 100}, {50 * kMs, 100}, {200 * kMs, 100}},
         {{0, 0}, {2, 100 * kMs}, {3, 200 * kMs}},
         {1}},
        {"waits are whole milliseconds: less than 1 ms ahead is no wait",
         8000.0f,
         std::nullopt,
         {{0, 10}, {9500, 10}, {10000, 10}, {20200, 10}},
         // 10 bytes take 10 ms: busy until 10 ms, then 9.5 + 0 + 10 = 19.5 ms, then
         // 10 + 9 + 10 = 29 ms; the last one waits 8.8 ms, cut to 8.
         {{0, 0}, {1, 9500}, {2, 19 * kMs}, {3, 28200}},
         {}},
        {"transmission time is cut to whole milliseconds",
         12000.0f,  // 1500 bytes/s: 100 bytes take 66.67 ms, counted as 66
         std::nullopt,
         {{0, 100}, {0, 100}, {0, 100}},
         {{0, 0}, {1, 66 * kMs}, {2, 132 * kMs}},
         {}},
        {"a packet of under 1 ms leaves the link free",
         8000000.0f,  // 1,000,000 bytes/s: 999 bytes take 0.999 ms, counted as 0
         std::nullopt,
         {{0, 999}, {0, 999}, {0, 999}},
         {{0, 0}, {1, 0}, {2, 0}},
         {}},
    };
    for (const auto& testCase : cases) {
        // A new link and strategy for each case, so that no busy time or clock reading carries
        // over.
        EmulatedLink link;
        const auto result = link.Run(
            std::make_shared<ThroughputDispatchStrategy>(testCase.bitsPerSecond, testCase.maxDelay, link.Clock()),
            testCase.packets);
        EXPECT_EQ(result.departures, testCase.departures) << testCase.name;
        EXPECT_EQ(result.dropped, testCase.dropped) << testCase.name;
    }
}

TEST(ThroughputDispatchStrategyTest, CountsAndReportsDroppedBytes) {
    LogThrottleClock().Advance(std::chrono::seconds(10));
    CapturingLogSink sink;
    auto clock = std::make_shared<SettableTimeProvider>(0, 0);
    // The clock stays at 0 throughout. The first packet occupies the link for 1500 ms, far above
    // the 50 ms allowed, so both later packets are refused.
    ThroughputDispatchStrategy strategy(8000.0f, milliseconds(50), clock);
    auto packet = std::make_shared<TestPacket>(0, 1500, nullptr);
    microseconds delay(0);
    EXPECT_TRUE(strategy.ShouldDispatchPacket(packet, &delay));  // busy for 1.5 s
    EXPECT_FALSE(strategy.ShouldDispatchPacket(packet, &delay));
    EXPECT_FALSE(strategy.ShouldDispatchPacket(packet, &delay));
    EXPECT_EQ(strategy.GetDroppedBytes(), 3000u);
    // A refused packet leaves the caller's delay as it was.
    EXPECT_EQ(delay, microseconds(0));
    const auto lines = MessagesContaining(sink, "Dropping packet");
    // The second drop falls into the throttling window of the first, so the only line shows the
    // total after one drop: 1500 bytes, cut to 1 kb.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(StartsWith(lines[0], "Dropping packet with size [1500] having dropped [1] kb total")) << lines[0];
}

TEST(ThroughputDispatchStrategyTest, ASlowLinkSaturatesInsteadOfOverflowing) {
    auto clock = std::make_shared<SettableTimeProvider>(0, 0);
    // 1e-30 bits/s: any packet takes longer than a clock can count.
    ThroughputDispatchStrategy strategy(1e-30f, std::nullopt, clock);
    auto packet = std::make_shared<TestPacket>(0, 1500, nullptr);
    for (int index = 0; index < 20; ++index) {
        microseconds delay(0);
        EXPECT_TRUE(strategy.ShouldDispatchPacket(packet, &delay));
        EXPECT_GE(delay.count(), 0) << "packet " << index;
        // The first packet finds the link idle and leaves at once. Those behind it must see an
        // enormous wait; a wrapped sum would show up as a negative or small one.
        if (index > 0) {
            EXPECT_GT(delay, std::chrono::hours(24 * 365)) << "packet " << index;
        }
    }
}

TEST(CompositeDispatchStrategyTest, AppliesItsStrategiesInOrderUntilOneDrops) {
    {
        // Delays add up.
        EmulatedLink link;
        const auto result = link.Run(CompositeDispatchStrategyBuilder()
                                         .WithStrategy(std::make_shared<DelayDispatchStrategy>(milliseconds(100)))
                                         .WithStrategy(std::make_shared<DelayDispatchStrategy>(milliseconds(50)))
                                         .Build(),
                                     At({0, 5 * kMs}));
        EXPECT_EQ(result.departures, (std::vector<Departure>{{0, 150 * kMs}, {1, 155 * kMs}}));
    }
    {
        // A packet the loss strategy drops never reaches the link, so the next one does not wait
        // behind it (it would wait 90 ms otherwise).
        EmulatedLink link;
        // Packet 2 needs a draw of at least 0.5 to pass, so the script has to go on giving its
        // last value, 0.9, once it has run out.
        auto draws = std::make_shared<ScriptedRandomGenerator>(std::vector<float>{0.0f, 0.9f});
        const auto result = link.Run(
            CompositeDispatchStrategyBuilder()
                .WithStrategy(std::make_shared<SuccessiveDispatchStrategy>(draws, 0.5f, 1))
                .WithStrategy(std::make_shared<ThroughputDispatchStrategy>(8000.0f, std::nullopt, link.Clock()))
                .Build(),
            At({0, 10 * kMs, 20 * kMs}));
        // Packet 1 finds the link free at 10 ms and occupies it until 110 ms, when packet 2
        // follows.
        EXPECT_EQ(result.departures, (std::vector<Departure>{{1, 10 * kMs}, {2, 110 * kMs}}));
        EXPECT_EQ(result.dropped, (std::set<uint64_t>{0}));
    }
    {
        // The link measures its wait from the decision, not from the delay added before it.
        EmulatedLink link;
        const auto result = link.Run(
            CompositeDispatchStrategyBuilder()
                .WithStrategy(std::make_shared<DelayDispatchStrategy>(milliseconds(100)))
                .WithStrategy(std::make_shared<ThroughputDispatchStrategy>(8000.0f, std::nullopt, link.Clock()))
                .Build(),
            At({0, 0}));
        // Packet 1 waits 100 ms for the link, counted from 0, and that is added to the fixed 100
        // ms. Counting from the already delayed time would find the link free and give 100 ms.
        EXPECT_EQ(result.departures, (std::vector<Departure>{{0, 100 * kMs}, {1, 200 * kMs}}));
    }
}

TEST(CompositeDispatchStrategyTest, EmptyCompositePassesEverythingAtOnce) {
    auto empty = CompositeDispatchStrategyBuilder().Build();
    microseconds delay(0);
    EXPECT_TRUE(empty->ShouldDispatchPacket(nullptr, &delay));
    EXPECT_EQ(delay, microseconds(0));
    EXPECT_EQ(Printed(*empty), "");
}

TEST(CompositeDispatchStrategyTest, BuilderKeepsWhatItCollected) {
    CompositeDispatchStrategyBuilder builder;
    auto delay = std::make_shared<DelayDispatchStrategy>(milliseconds(10));
    // Build leaves the collected strategies in the builder, so the second composite holds the same
    // strategy twice. The first is called only after the builder has grown and still delays by 10
    // ms, so it has a list of its own.
    auto first = builder.WithStrategy(delay).Build();
    auto second = builder.WithStrategy(delay).Build();
    microseconds firstDelay(0);
    microseconds secondDelay(0);
    first->ShouldDispatchPacket(nullptr, &firstDelay);
    second->ShouldDispatchPacket(nullptr, &secondDelay);
    EXPECT_EQ(firstDelay, milliseconds(10));
    EXPECT_EQ(secondDelay, milliseconds(20));
    // A null entry is refused while composing, with its index in the message, and not when the
    // first packet arrives.
    EXPECT_NE(TavrinExceptionText([] {
                  CompositeDispatchStrategyBuilder().WithStrategy(nullptr).Build();
              }).find("Composite dispatch strategy [0] is missing"),
              std::string::npos);
}

TEST(DispatchStrategyPrintTest, PrintsEachStrategysSettings) {
    auto clock = std::make_shared<SettableTimeProvider>(0, 0);
    auto generator = std::make_shared<ScriptedRandomGenerator>(std::vector<float>{0.5f});
    auto delay = std::make_shared<DelayDispatchStrategy>(milliseconds(500));
    auto burst =
        std::make_shared<BurstLatencyDispatchStrategy>(milliseconds(10), milliseconds(200), milliseconds(30), clock);
    auto outOfOrder =
        std::make_shared<OutOfOrderDispatchStrategy>(generator, generator, 0.25f, milliseconds(80), TestLogger());
    auto loss = std::make_shared<SuccessiveDispatchStrategy>(generator, 0.5f, 3);
    auto throughput = std::make_shared<ThroughputDispatchStrategy>(64000.0f, milliseconds(250), clock);
    auto unlimited = std::make_shared<ThroughputDispatchStrategy>(64000.0f, std::nullopt, clock);

    // These strings are compared whole, so the uneven spacing around the equals signs is part of
    // the expected output. The burst strategy prints its delay in microseconds and the other times
    // in milliseconds.
    EXPECT_EQ(Printed(*delay), "DelayDispatchStrategy[delay_= 500ms]");
    EXPECT_EQ(Printed(*burst), "BurstLatencyDispatchStrategy[delay_= 10000us, duration_= 30ms, interval_= 200ms]");
    EXPECT_EQ(Printed(*outOfOrder), "OutOfOrderDispatchStrategy[outOfOrderRate_= 0.25, maxMillisecondsDelay_=80ms]");
    EXPECT_EQ(Printed(*loss), "SuccessiveDispatchStrategy[dropRate_=0.5, dropCount_=3]");
    EXPECT_EQ(Printed(*throughput), "ThroughputDispatchStrategy[throughputBps_=64000 bps, maxDelay_=250ms]");
    // Without a maximum delay N/A is printed, which keeps it apart from a maximum of 0 ms.
    EXPECT_EQ(Printed(*unlimited), "ThroughputDispatchStrategy[throughputBps_=64000 bps, maxDelay_=N/A]");
    // A composite prints its members in order, with no name of its own and no separator between
    // them.
    EXPECT_EQ(Printed(*CompositeDispatchStrategyBuilder().WithStrategy(loss).WithStrategy(delay).Build()),
              "SuccessiveDispatchStrategy[dropRate_=0.5, dropCount_=3]DelayDispatchStrategy[delay_= 500ms]");
}

}  // namespace
}  // namespace test
}  // namespace tavrin
