/*
 * Exercises the path of a measurement: a builder turns a raw value into a point stamped with kind
 * and time, a collection keeps the newest point of its own kind, and a throttled series decides
 * whether a point may reach that collection. Text output is checked along the way, since the
 * warnings and exceptions quoted here are built from it. One settable clock drives both the
 * points' end times and the throttle, so time moves only when a test advances it, and boundaries
 * can be hit to the microsecond.
 */
#include "Common/Statistics/PointBuilder.h"
#include "Common/Statistics/PointFactory.h"
#include "Common/Statistics/UnitType.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "CommonTest/SettableTimeProvider.h"
#include "Statistics/PointCollection.h"
#include "Statistics/ThrottledTimeSeries.h"
#include "Statistics/TimeSeries.h"
#include "StatisticsTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>

namespace tavrin {
namespace statistics {
namespace {

using tavrin::test::CapturedWarnings;
using test::Text;
using test::ThrownMessage;
using TimePoint = TimeInterval::TimePoint;

// 2020-09-13T12:26:40Z, the settable clock's wall time.
constexpr int64_t kNowMicroseconds = 1600000000000000;

// Gives each test a fresh clock starting at the same instant. The clock must stay declared ahead
// of the factory, because members are initialised in declaration order and the factory takes a
// copy of the pointer.
class StatisticsTest : public ::testing::Test {
protected:
    std::shared_ptr<tavrin::test::SettableTimeProvider> clock_ =
        std::make_shared<tavrin::test::SettableTimeProvider>(1000000000, kNowMicroseconds);
    PointFactory pointFactory_{clock_};

    Point IntegerPoint(int64_t value, MetricKind kind = MetricKind::GAUGE) {
        return pointFactory_.CreatePointBuilder().WithMetricKind(kind).WithIntegerStatsValue(value).BuildPoint();
    }

    // Reads the stored value through the visitor, the way a consumer would. The result stays -1
    // when no point is visited, so the tests store only positive values to keep the two cases
    // apart.
    static int64_t ValueOf(const IPointCollection& collection) {
        int64_t value = -1;
        collection.VisitPoints(
            [&](const Point& point, StatisticsVisitOptions) { value = point.GetValue().GetInteger(); },
            StatisticsVisitOptions());
        return value;
    }
};

TEST_F(StatisticsTest, EnumerationTexts) {
    EXPECT_EQ(Text(MetricKind::CUMULATIVE), "CUMULATIVE");
    // A number outside the enumeration still prints, with its type and value, instead of failing.
    EXPECT_EQ(Text(static_cast<MetricKind>(7)), "[Unknown tavrin::statistics::MetricKind=7]");
    EXPECT_EQ(Text(ValueType::DOUBLE), "DOUBLE");
    EXPECT_EQ(Text(static_cast<ValueType>(4)), "[Unknown tavrin::statistics::ValueType=4]");
    const char* const units[] = {
        "ratio", "microseconds", "count", "sequenceNumber", "milliseconds", "bitsPerSecond", "compactNtpTimestamp",
        "bytes", "enum"};
    // The array index doubles as the enumerator's number, so the order of the texts above is part
    // of the check: reordering UnitType breaks it. Each text is also parsed back to the same
    // enumerator.
    for (uint16_t value = 0; value < 9; ++value) {
        EXPECT_EQ(Text(static_cast<UnitType>(value)), units[value]);
        EXPECT_EQ(FromString<UnitType>(units[value]), static_cast<UnitType>(value));
    }
    EXPECT_EQ(Text(static_cast<UnitType>(9)), "[Unknown tavrin::statistics::UnitType=9]");
    // Parsing is case-sensitive: "count" is a unit, "Count" throws.
    EXPECT_NE(ThrownMessage([] { FromString<UnitType>("Count"); })
                  .find("FromString called with input [Count] that can't be converted for enum "
                        "[tavrin::statistics::UnitType]"),
              std::string::npos);
}

TEST_F(StatisticsTest, ValueTexts) {
    // Doubles print with 17 significant digits, enough to read back the identical value, which is
    // why 0.1 shows its rounding error. Booleans print as 1 and 0.
    const std::pair<StatsValue, const char*> cases[] = {
        {StatsValue::FromDouble(0.1, MetricKind::GAUGE), "0.10000000000000001"},
        {StatsValue::FromDouble(-std::numeric_limits<double>::infinity(), MetricKind::GAUGE), "-inf"},
        {StatsValue::FromDouble(std::numeric_limits<double>::quiet_NaN(), MetricKind::GAUGE), "nan"},
        {StatsValue::FromInteger(-5, MetricKind::DELTA), "-5"},
        {StatsValue::FromBool(true, MetricKind::GAUGE), "1"},
        {StatsValue::FromBool(false, MetricKind::GAUGE), "0"},
        {StatsValue::FromString("UDP", MetricKind::GAUGE), "UDP"},
    };
    for (const auto& [value, expected] : cases) {
        EXPECT_EQ(Text(value), expected);
    }
    // Only label values are printed, ordered by their keys: b=2 and a=1 come out as "1, 2".
    EXPECT_EQ(Text(Metric("BytesSent", {{"b", "2"}, {"a", "1"}})), "Metric[Type=BytesSent, Labels=1, 2]");
    EXPECT_EQ(Text(MonitoredResource("Stream", {})), "MonitoredResource[Type=Stream, Labels=]");
}

TEST_F(StatisticsTest, BuilderSetsTheKindBeforeOneValue) {
    // Unsigned input is stored as INT64, so anything above 2^63-1 is clamped to it instead of
    // wrapping to a negative number. The second case, 2^63-2, lies just below the limit and must
    // pass unchanged.
    const std::pair<uint64_t, int64_t> clamped[] = {
        {std::numeric_limits<uint64_t>::max(), std::numeric_limits<int64_t>::max()},
        {9223372036854775806u, 9223372036854775806},
    };
    for (const auto& [input, stored] : clamped) {
        const Point point = pointFactory_.CreatePointBuilder().WithUnsignedIntegerStatsValue(input).BuildPoint();
        EXPECT_EQ(point.GetValue().GetValueType(), ValueType::INT64);
        EXPECT_EQ(point.GetValue().GetInteger(), stored);
    }

    // The value takes on the kind known when it is set, so the kind has to come first and both are
    // fixed afterwards. The refused calls throw without disturbing the builder, which still builds
    // the DELTA point with value 1.
    PointBuilder builder = pointFactory_.CreatePointBuilder();
    builder.WithMetricKind(MetricKind::DELTA).WithIntegerStatsValue(1);
    const char* const alreadySet = "This method shouldn't be called if the IStatsValue is already set";
    EXPECT_NE(ThrownMessage([&] { builder.WithMetricKind(MetricKind::GAUGE); }).find(alreadySet), std::string::npos);
    EXPECT_NE(ThrownMessage([&] { builder.WithDoubleStatsValue(2.0); }).find(alreadySet), std::string::npos);
    const Point point = builder.BuildPoint();
    EXPECT_EQ(point.GetValue().GetMetricKind(), MetricKind::DELTA);
    EXPECT_EQ(point.GetValue().GetInteger(), 1);

    EXPECT_NE(ThrownMessage([&] {
                  pointFactory_.CreatePointBuilder().BuildPoint();
              }).find("This method shouldn't be called if the IStatsValue isn't set"),
              std::string::npos);
}

TEST_F(StatisticsTest, IntervalEndsNowUnlessSetAndWarnsWhenItEndsBeforeItStarts) {
    const tavrin::test::ExpectedDebugAssertions expectedDebugAssertions;
    const Point now = pointFactory_.CreatePointBuilder().WithIntegerStatsValue(3).BuildPoint();
    EXPECT_EQ(now.GetTimeInterval().GetEndTime().time_since_epoch().count(), kNowMicroseconds);
    EXPECT_FALSE(now.GetTimeInterval().GetStartTime());
    EXPECT_EQ(Text(now),
              "Point[Value=3, TimeInterval=TimeInterval[StartTime=N/A, EndTime=2020-09-13T12:26:40.000000Z]]");

    CapturedWarnings warnings;
    const TimePoint start{std::chrono::microseconds(kNowMicroseconds)};
    const char* const warning = "TimeInterval shouldn't be constructed with an end time [";
    // Equal start and end times are a valid, empty interval and log nothing.
    pointFactory_.CreatePointBuilder().WithIntegerStatsValue(1).WithStartTime(start).WithEndTime(start).BuildPoint();
    EXPECT_EQ(warnings.Count(warning), 0u);
    // One microsecond backwards is enough for a warning, yet the point is still built and keeps
    // the start time it was given.
    const Point backwards = pointFactory_.CreatePointBuilder()
                                .WithIntegerStatsValue(1)
                                .WithStartTime(start)
                                .WithEndTime(start - std::chrono::microseconds(1))
                                .BuildPoint();
    EXPECT_EQ(warnings.Count("TimeInterval shouldn't be constructed with an end time [2020-09-13T12:26:39.999999Z] "
                             "that comes before the start time [2020-09-13T12:26:40.000000Z]"),
              1u);
    EXPECT_EQ(*backwards.GetTimeInterval().GetStartTime(), start);
}

TEST_F(StatisticsTest, CollectionKeepsTheLatestPointOfItsKind) {
    const tavrin::test::ExpectedDebugAssertions expectedDebugAssertions;
    PointCollection collection(MetricKind::GAUGE);
    EXPECT_EQ(collection.GetNumberOfPoints(), 0u);
    EXPECT_EQ(Text(collection), "PointCollection[]");
    collection.AddPoint(IntegerPoint(1));
    // The second point replaces the first, so the count stays at 1 however many points are added.
    collection.AddPoint(IntegerPoint(2));
    EXPECT_EQ(collection.GetNumberOfPoints(), 1u);
    EXPECT_EQ(ValueOf(collection), 2);

    CapturedWarnings warnings;
    // A point of another kind is dropped with a warning and leaves the stored 2 in place.
    collection.AddPoint(IntegerPoint(3, MetricKind::DELTA));
    EXPECT_EQ(
        warnings.Count("A point of kind [DELTA] was attempted to be added to a time series that has kind [GAUGE]"), 1u);
    EXPECT_EQ(ValueOf(collection), 2);
}

TEST_F(StatisticsTest, ThrottledSeriesPassesOnePointPerMinimumDuration) {
    auto series = std::make_shared<TimeSeries>(
        std::make_shared<Metric>("BytesSent", Metric::Labels{{"a", "1"}}),
        std::make_shared<MonitoredResource>("Socket", MonitoredResource::Labels{}), MetricKind::CUMULATIVE,
        ValueType::INT64, std::make_shared<PointCollection>(MetricKind::CUMULATIVE));
    // The throttle wraps the series, and reads through it reach the wrapped collection.
    ThrottledTimeSeries throttled(series, clock_, std::chrono::microseconds(500000));

    // The first point has no predecessor to be measured against, so it passes straight away.
    EXPECT_TRUE(throttled.CanAddPoint());
    throttled.AddPoint(IntegerPoint(1, MetricKind::CUMULATIVE));
    EXPECT_EQ(ValueOf(throttled), 1);
    // One microsecond short of the minimum, point 2 is dropped. The next microsecond completes
    // 500000 and point 3 passes, which shows that the limit is inclusive and that a refused point
    // doesn't restart the wait.
    clock_->Advance(std::chrono::microseconds(499999));
    EXPECT_FALSE(throttled.CanAddPoint());
    throttled.AddPoint(IntegerPoint(2, MetricKind::CUMULATIVE));
    EXPECT_EQ(ValueOf(throttled), 1);
    clock_->Advance(std::chrono::microseconds(1));
    EXPECT_TRUE(throttled.CanAddPoint());
    throttled.AddPoint(IntegerPoint(3, MetricKind::CUMULATIVE));
    EXPECT_EQ(ValueOf(throttled), 3);
    // 750000 microseconds have now passed since point 1 but only 250000 since point 3, so point 4
    // is refused.
    clock_->Advance(std::chrono::microseconds(250000));
    throttled.AddPoint(IntegerPoint(4, MetricKind::CUMULATIVE));
    EXPECT_EQ(ValueOf(throttled), 3) << "measured from the last accepted point";

    // The end time is 40.5 seconds, when point 3 was built, although the clock already stands at
    // 40.75.
    EXPECT_EQ(Text(throttled),
              "ThrottledTimeSeries[TimeSeries=TimeSeries[Metric=Metric[Type=BytesSent, Labels=1], "
              "MonitoredResource=MonitoredResource[Type=Socket, Labels=], MetricKind=CUMULATIVE, ValueType=INT64, "
              "PointCollection[Point[Value=3, TimeInterval=TimeInterval[StartTime=N/A, "
              "EndTime=2020-09-13T12:26:40.500000Z]]]], MinDurationBetweenPointAdds=500000us]");
}

}  // namespace
}  // namespace statistics
}  // namespace tavrin
