/*
 * Raises telemetry events into a strategy table and checks the metrics that come out, with time
 * read from a clock the tests advance by hand. The table is indexed by event type, and an event is
 * offered to every strategy in its slot, which answers with a metric builder or with nothing.
 * Spans depend on the order of calls: a start event leaves state behind, and the matching end
 * event turns it into one metric and uses it up. That state belongs to the table, so a start and
 * its end must go into the same one.
 */
#include "Protocol/Telemetry/TelemetryStrategyFactory.h"

#include "Protocol/Telemetry/TelemetryMetricFactory.h"

#include "CommonTest/SettableTimeProvider.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>
#include <vector>

namespace tavrin {
namespace protocol {
namespace telemetry {
namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;

class TelemetryStrategyTest : public ::testing::Test {
protected:
    // Every metric the table makes of the event, in strategy order.
    std::vector<TelemetryMetricBuilder> Raise(TelemetryEventType type,
                                              const std::optional<TelemetryValue>& value = std::nullopt) {
        std::vector<TelemetryMetricBuilder> made;
        // The enum's number is the index; at() throws for a number past the table's end instead of
        // reading out of range.
        for (const auto& strategy : table_.at(static_cast<size_t>(type))) {
            // An empty answer is skipped, so an event that just arms a span gives an empty list.
            if (auto builder = strategy->TryCreateMetric(type, value)) {
                made.push_back(std::move(*builder));
            }
        }
        return made;
    }

    static TelemetryValue At(int64_t microsecondsSinceEpoch) {
        // The value holds the time point alternative, counted from the steady clock's epoch and
        // not from clock_'s present time.
        return std::chrono::steady_clock::time_point(microseconds(microsecondsSinceEpoch));
    }

    // These three members must stay in this order: members are initialised as declared, the
    // factory takes the clock, and the table is made by the factory.
    std::shared_ptr<::tavrin::test::SettableTimeProvider> clock_ =
        std::make_shared<::tavrin::test::SettableTimeProvider>();
    TelemetryStrategyFactory factory_{std::make_shared<TelemetryMetricFactory>(), clock_};
    StrategyTable table_ = factory_.CreateStrategies();
};

TEST_F(TelemetryStrategyTest, TimeToFirstFrameRunsFromTheLastRendererStartToTheFirstFrame) {
    EXPECT_TRUE(Raise(TelemetryEventType::FirstFrameReceived).empty()) << "no start yet";
    EXPECT_TRUE(Raise(TelemetryEventType::RendererStarted).empty());
    clock_->Advance(milliseconds(100));
    EXPECT_TRUE(Raise(TelemetryEventType::RendererStarted).empty()) << "a second start moves the span's start";
    // The end comes 150.999 ms after the first start but 50.999 ms after the second. The expected
    // 50 therefore proves both that the later start counts and that the fraction is cut, not
    // rounded to 51.
    clock_->Advance(microseconds(50999));
    const auto end = clock_->GetSteadyClockTimePoint();

    const auto made = Raise(TelemetryEventType::FirstFrameReceived);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].metricType, TelemetryTimeSeriesType::TimeToFirstFrame);
    EXPECT_EQ(made[0].valueType, TelemetryMetricValueType::Uint64);
    EXPECT_EQ(made[0].value, TelemetryValue(uint64_t{50})) << "whole milliseconds, truncated";
    EXPECT_EQ(made[0].timeStamp, end);
    EXPECT_EQ(made[0].endTime, end);
    EXPECT_FALSE(made[0].startTime) << "the notifier sets it";
    EXPECT_TRUE(Raise(TelemetryEventType::FirstFrameReceived).empty()) << "one metric per span";

    Raise(TelemetryEventType::RendererStarted);
    clock_->Advance(milliseconds(7));
    ASSERT_EQ(Raise(TelemetryEventType::FirstFrameReceived).size(), 1u) << "a new start arms a new span";
}

TEST_F(TelemetryStrategyTest, AStallMakesStalledAtOnceAndBufferingAtTheResumption) {
    const int64_t stall = 5000000;
    const auto atStall = Raise(TelemetryEventType::StallDetected, At(stall));
    ASSERT_EQ(atStall.size(), 1u);
    EXPECT_EQ(atStall[0].metricType, TelemetryTimeSeriesType::Stalled);
    EXPECT_EQ(atStall[0].valueType, TelemetryMetricValueType::Timestamp);
    EXPECT_EQ(atStall[0].value, At(stall));
    EXPECT_EQ(atStall[0].timeStamp, clock_->GetSteadyClockTimePoint()) << "the clock's time, not the value's";

    // The resumption lies 2,500,999 microseconds after the stall, which gives 2500 ms. Both ends
    // come from the events' own time points; the clock has not moved.
    const auto atResumption = Raise(TelemetryEventType::ResumptionDetected, At(stall + 2500999));
    ASSERT_EQ(atResumption.size(), 1u);
    EXPECT_EQ(atResumption[0].metricType, TelemetryTimeSeriesType::Buffering);
    EXPECT_EQ(atResumption[0].value, TelemetryValue(uint64_t{2500}));
    EXPECT_EQ(atResumption[0].timeStamp, TelemetryTimePoint(microseconds(stall + 2500999)));
    EXPECT_EQ(atResumption[0].endTime, atResumption[0].timeStamp);
    // The first resumption used up the stall, so a second one without a new stall finds no span to
    // end.
    EXPECT_TRUE(Raise(TelemetryEventType::ResumptionDetected, At(stall + 9000000)).empty());
}

TEST_F(TelemetryStrategyTest, AStallWithoutATimePointStartsAtTheClock) {
    // A double is no time point, so the span starts at the clock's time. The resumption below has
    // no value at all and also falls back on the clock, which gives 30 ms.
    Raise(TelemetryEventType::StallDetected, TelemetryValue(0.5));
    clock_->Advance(milliseconds(30));
    const auto made = Raise(TelemetryEventType::ResumptionDetected);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].value, TelemetryValue(uint64_t{30}));
}

TEST_F(TelemetryStrategyTest, SingleEventsCarryTheirValueWhenThereIsOne) {
    struct Case {
        TelemetryEventType event;
        std::optional<TelemetryValue> value;
        TelemetryTimeSeriesType metricType;
        std::optional<TelemetryMetricValueType> valueType;
    };
    // The second case shows that a missing value does not suppress the metric: it is still made,
    // with both the value and its type left empty.
    const std::vector<Case> cases = {
        {TelemetryEventType::RoundTripTime, TelemetryValue(uint64_t{42}), TelemetryTimeSeriesType::RoundTripTime,
         TelemetryMetricValueType::Uint64},
        {TelemetryEventType::RoundTripTime, std::nullopt, TelemetryTimeSeriesType::RoundTripTime, std::nullopt},
        {TelemetryEventType::OnTimePercentage, TelemetryValue(97.5), TelemetryTimeSeriesType::OnTimePercentage,
         TelemetryMetricValueType::Double},
    };
    for (const auto& testCase : cases) {
        const auto made = Raise(testCase.event, testCase.value);
        ASSERT_EQ(made.size(), 1u);
        EXPECT_EQ(made[0].metricType, testCase.metricType);
        EXPECT_EQ(made[0].valueType, testCase.valueType);
        EXPECT_EQ(made[0].value, testCase.value);
        EXPECT_FALSE(made[0].previousValue) << "the table keeps no previous value";
        EXPECT_EQ(made[0].timeStamp, clock_->GetSteadyClockTimePoint());
        EXPECT_EQ(made[0].endTime, made[0].timeStamp);
    }
}

TEST_F(TelemetryStrategyTest, EachTableHasItsOwnState) {
    Raise(TelemetryEventType::RendererStarted);
    const auto other = factory_.CreateStrategies();
    const auto& firstFrame = other.at(static_cast<size_t>(TelemetryEventType::FirstFrameReceived));
    ASSERT_EQ(firstFrame.size(), 1u);
    // The start went into table_, so this table has no span to end. The check after it shows that
    // the end raised here did not use up the start held by table_.
    EXPECT_FALSE(firstFrame[0]->TryCreateMetric(TelemetryEventType::FirstFrameReceived, std::nullopt));
    EXPECT_EQ(Raise(TelemetryEventType::FirstFrameReceived).size(), 1u);
}

TEST_F(TelemetryStrategyTest, OneArmedSpanEndsOnceWhateverThreadsTheEndsComeFrom) {
    const auto& strategy = table_.at(static_cast<size_t>(TelemetryEventType::RendererStarted)).at(0);
    for (int round = 0; round < 200; ++round) {
        // The span is armed before any thread exists, and starting a thread makes earlier writes
        // visible to it, so the four ends race with one another but not with the start.
        strategy->TryCreateMetric(TelemetryEventType::RendererStarted, std::nullopt);
        std::atomic<int> made{0};
        std::vector<std::thread> threads;
        for (int thread = 0; thread < 4; ++thread) {
            // Capturing by reference is sound because the threads are joined before made leaves
            // scope at the end of the round.
            threads.emplace_back([&] {
                made += strategy->TryCreateMetric(TelemetryEventType::FirstFrameReceived, std::nullopt) ? 1 : 0;
            });
        }
        for (auto& thread : threads) {
            thread.join();
        }
        // A count of 0 would mean a lost start, and 2 or more that several threads ended the same
        // span. The check must follow the joins, since a failed ASSERT returns at once and
        // destroying a joinable thread terminates the program.
        ASSERT_EQ(made.load(), 1) << "round " << round;
    }
}

}  // namespace
}  // namespace telemetry
}  // namespace protocol
}  // namespace tavrin
