/*
 * Feeds records of chosen length and time into the statistics-reporting log sink and checks when
 * it writes a throughput line and with which numbers. One settable clock serves the sink's
 * factory, the throughput calculator and the record stamps, so bytes and clock steps alone set the
 * rate. Feed pushes a record in, captured_ collects what is logged, and Reports picks out the
 * throughput lines for comparison with the text built by Report. A throughput calculator and a
 * value throttle are also tested directly on such a clock.
 */
#include "Common/Generic/TrivialFactory.h"
#include "Common/Logging/AbsoluteRangePredicate.h"
#include "Common/Logging/Logger.h"
#include "Common/Logging/StatisticsReportingLogSinkFactory.h"
#include "Common/Logging/ValueThrottleLoggingTracker.h"
#include "Common/Math/ThroughputCalculator.h"
#include "Common/System/TavrinException.h"
#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/SettableTimeProvider.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace tavrin {
namespace logging {
namespace {

using Clock = tavrin::test::SettableTimeProvider;

// Only the time stamp, the message and the scope are present. The getters return references to
// members, so none may be used once the record is gone; the temporary made in Feed lives just
// until Consume returns.
class TimedRecord : public ILogRecord {
public:
    // The length is what the expected rates are computed from; 0 lets a test start the timing
    // without adding bytes.
    TimedRecord(const boost::posix_time::ptime& time, size_t length) : time_(time), message_(length, 'x') {}

    boost::optional<const std::string&> GetChannel() const override { return boost::none; }
    const std::string& GetScope() const override { return scope_; }
    boost::optional<const boost::posix_time::ptime&> GetTimeStamp() const override { return time_; }
    boost::optional<const LogLevel&> GetLogLevel() const override { return boost::none; }
    boost::optional<uint32_t> GetLogKey() const override { return boost::none; }
    const std::string& GetFormattedMessage() const override { return message_; }
    boost::optional<const std::string&> GetRawMessage() const override { return message_; }

private:
    boost::posix_time::ptime time_;
    std::string message_;
    std::string scope_;
};

class StatisticsReportingLogSinkTest : public ::testing::Test {
protected:
    using CalculatorFactory =
        generic::TrivialFactory<math::ThroughputCalculator, math::ThroughputCalculator,
                                meta::TypeList<std::shared_ptr<const environment::ITimeProvider>>, meta::TypeList<>>;

    // A record of the given length, stamped with the clock's time after it has moved on.
    void Feed(size_t length, std::chrono::microseconds after) {
        clock_->Advance(after);
        sink_->Consume(TimedRecord(clock_->GetPosixUniversalTime(), length));
    }

    std::vector<std::string> Reports() const {
        std::vector<std::string> reports;
        for (const auto& line : captured_.Lines()) {
            if (line.message.rfind("Current log throughput [", 0) == 0) {
                reports.push_back(line.message);
            }
        }
        return reports;
    }

    // Must match the sink's wording to the character, as whole lines are compared. Six
    // neighbouring uint64_t arguments make a swap easy to miss: the rolling pair comes before the
    // pair since the last report.
    static std::string Report(uint64_t rate, uint64_t rollingMin, uint64_t rollingMax, uint64_t min, uint64_t max,
                              uint64_t dropped) {
        return "Current log throughput [" + std::to_string(rate) + "] with rolling-min/rolling-max [" +
               std::to_string(rollingMin) + "/" + std::to_string(rollingMax) + "]. Since last update, min/max are [" +
               std::to_string(min) + "/" + std::to_string(max) + "] and [" + std::to_string(dropped) +
               "] log(s) were dropped";
    }

    tavrin::test::CapturingLogSink captured_;
    // The order of declaration matters: members are initialised from top to bottom, factory_ takes
    // clock_, and sink_ is made by factory_. Below them, clock_ would be read before it is
    // constructed.
    std::shared_ptr<Clock> clock_ = std::make_shared<Clock>();
    StatisticsReportingLogSinkFactory factory_{std::make_shared<const math::RollingExtremumFactory>(), clock_,
                                               std::make_shared<const CalculatorFactory>(clock_),
                                               std::make_shared<Logger>("", boost::none, false)};
    std::shared_ptr<ILogSink> sink_ = factory_.CreateStatisticsReportingLogSink();
};

TEST_F(StatisticsReportingLogSinkTest, FirstEvaluationIsReportedAndEarlyRecordsOnlyCount) {
    // The bytes of this record count too: 300 x 8 / 0.2 s = 12000 bit/s, while the later two alone
    // would give 8000.
    Feed(100, std::chrono::microseconds(0));
    EXPECT_TRUE(Reports().empty()) << "the first record only starts the clock";
    Feed(100, std::chrono::microseconds(100000));
    EXPECT_TRUE(Reports().empty()) << "less than 125 ms later";
    // 300 bytes in 0.2 s.
    Feed(100, std::chrono::microseconds(100000));
    EXPECT_EQ(Reports(), std::vector<std::string>{Report(12000, 12000, 12000, 12000, 12000, 0)});
}

TEST_F(StatisticsReportingLogSinkTest, SteadyRateIsReportedOncePerMinuteWithTheCountNotReported) {
    const auto step = std::chrono::microseconds(200000);
    Feed(0, std::chrono::microseconds(0));
    Feed(200, step);
    ASSERT_EQ(Reports().size(), 1u);
    // Within 1500 bit/s of the last report: quiet until 60 s have passed since it.
    for (int i = 1; i < 300; ++i) {
        // Each step brings 200 x 8 / 0.2 s = 8000 bit/s. The 299 records of the loop end 59.8 s
        // after the report, one step short of the minute, and they are the 299 counted in the next
        // line.
        Feed(200, step);
    }
    EXPECT_EQ(Reports().size(), 1u);
    Feed(200, step);
    ASSERT_EQ(Reports().size(), 2u);
    EXPECT_EQ(Reports()[1], Report(8000, 8000, 8000, 8000, 8000, 299));
}

TEST_F(StatisticsReportingLogSinkTest, ChangeOfMoreThan1500IsReportedAfterOneSecond) {
    // 8 s between evaluations: the rate in bit/s is the number of bytes.
    const auto step = std::chrono::seconds(8);
    Feed(0, std::chrono::microseconds(0));
    Feed(8000, step);
    Feed(9500, step);
    EXPECT_EQ(Reports().size(), 1u) << "exactly 1500 above the last report is inside the range";
    Feed(9501, step);
    ASSERT_EQ(Reports().size(), 2u);
    // The rolling minimum goes 8000, 8750, then (8750 + 9501) / 2 = 9125.5, rounded to 9126. The
    // plain minimum is 9500 because it covers only the evaluations after the last report.
    EXPECT_EQ(Reports()[1], Report(9501, 9126, 9501, 9500, 9501, 1));
    // The range is now centred on 9501, the last reported rate: 8001 is exactly 1500 below and
    // stays quiet, 8000 is 1501 below and is reported.
    Feed(8001, step);
    EXPECT_EQ(Reports().size(), 2u);
    Feed(8000, step);
    EXPECT_EQ(Reports().size(), 3u);
}

TEST_F(StatisticsReportingLogSinkTest, ChangeWithinOneSecondOfAReportWaits) {
    const auto step = std::chrono::microseconds(200000);
    Feed(0, std::chrono::microseconds(0));
    Feed(200, step);
    // 20000 bytes in 0.2 s are 800000 bit/s, far out of range, but these four records end only 0.8
    // s after the report.
    for (int i = 0; i < 4; ++i) {
        Feed(20000, step);
    }
    EXPECT_EQ(Reports().size(), 1u) << "less than a second after the last report";
    Feed(20000, step);
    ASSERT_EQ(Reports().size(), 2u) << "one second after the last report";
    // The rolling minimum moves halfway up per evaluation: 8000, 404000, 602000, 701000, 750500, 775250.
    EXPECT_EQ(Reports()[1], Report(800000, 775250, 800000, 800000, 800000, 4));
}

TEST(ThroughputCalculatorTest, NoTimePassedGivesZero) {
    const auto clock = std::make_shared<Clock>();
    math::ThroughputCalculator calculator(clock);
    calculator.AddBytes(1000);
    // Without elapsed time there is nothing to divide by, so the answer is 0 and the bytes stay
    // pending: half a second later they give 1000 x 8 / 0.5 = 16000.
    EXPECT_EQ(calculator.ComputeBitsPerSecond(), 0u);
    clock->Advance(std::chrono::milliseconds(500));
    EXPECT_EQ(calculator.ComputeBitsPerSecond(), 16000u);
    calculator.AddBytes(10);
    EXPECT_EQ(calculator.ComputeBitsPerSecond(), 0u) << "the same microsecond";
    clock->Advance(std::chrono::seconds(1));
    EXPECT_EQ(calculator.ComputeBitsPerSecond(), 80u) << "bytes of the skipped computation still count";
}

TEST(ValueThrottleLoggingTrackerTest, BoundsSaturateAndIntervalsAreChecked) {
    using Tracker = ValueThrottleLoggingTracker<uint64_t, AbsoluteRangePredicate<uint64_t>>;
    const auto clock = std::make_shared<Clock>();
    constexpr uint64_t kLargest = std::numeric_limits<uint64_t>::max();
    Tracker tracker(clock, AbsoluteRangePredicate<uint64_t>(1500), boost::none,
                    environment::ITimeProvider::SteadyClockTimePoint::min(), 1, 60);
    EXPECT_TRUE(tracker.ShouldLog(1000));
    clock->Advance(std::chrono::seconds(2));
    // In uint64_t, 1000 - 1500 would wrap to a huge lower bound and put 0 outside the range, so
    // the value would be logged.
    EXPECT_FALSE(tracker.ShouldLog(0)) << "the lower bound stops at 0";
    EXPECT_TRUE(tracker.ShouldLog(kLargest - 10));
    clock->Advance(std::chrono::seconds(2));
    EXPECT_FALSE(tracker.ShouldLog(kLargest)) << "the upper bound saturates";
    clock->Advance(std::chrono::seconds(58));
    // The value is still in range, so only the elapsed 2 + 58 s let it through; the refused call
    // in between did not restart the interval.
    EXPECT_TRUE(tracker.ShouldLog(kLargest)) << "60 s after the last logged value";

    try {
        Tracker inverted(clock, AbsoluteRangePredicate<uint64_t>(1), boost::none,
                         environment::ITimeProvider::SteadyClockTimePoint::min(), 5, 4);
        FAIL() << "a maximum below the minimum was accepted";
    } catch (const system::TavrinException& e) {
        EXPECT_NE(std::string(e.what()).find("Maximum logging interval [4s] must be no less than mininimum logging "
                                             "interval [5s]"),
                  std::string::npos);
    }
}

}  // namespace
}  // namespace logging
}  // namespace tavrin
