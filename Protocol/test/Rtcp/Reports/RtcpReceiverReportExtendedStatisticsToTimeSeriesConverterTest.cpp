// An extended receiver-report record as thirteen unregistered series of one GAUGE point each: the
// basic converter's six for its first fields, then loss rate, round-trip times and bandwidth, with
// their units, all stamped with the wall-clock time the record was made.
#include "Common/Statistics/TimeSeriesRegistry.h"
#include "Common/Threading/ThreadSafeDispatchingDisposableFactory.h"
#include "CommonTest/SettableTimeProvider.h"
#include "CommonTest/ThreadingTestServices.h"
#include "Protocol/Rtcp/RtcpReceiverReportExtendedStatistics.h"
#include "Protocol/Rtcp/RtcpReceiverReportExtendedStatisticsToTimeSeriesConverter.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace {

// Turns a filled record into time series and compares each one, flattened into a Seen, with a
// table of expected values. The extended converter is given the basic converter along with the
// builders and points, and its first six series are also compared with those the basic converter
// makes by itself. The fake clock holds a steady and a wall-clock time that differ, which makes
// the conversion of the record's steady timestamp visible. A last test covers the holder through
// which a record is set and fetched.
struct Seen {
    std::string name;
    std::string unit;
    statistics::ValueType type;
    double value;
    int64_t endMicroseconds;
    size_t points;

    // Compares doubles exactly. That works because 0.25 and 0.125 have exact binary forms and the
    // integers used here are far below 2^53.
    bool operator==(const Seen& other) const {
        return name == other.name && unit == other.unit && type == other.type && value == other.value &&
               endMicroseconds == other.endMicroseconds && points == other.points;
    }
};

// Flattens a series by visiting its points. The visits are counted, while value and end time are
// overwritten each time, so a series with a second point would differ from the table in its count.
Seen Look(const statistics::ITimeSeries& series) {
    Seen seen{series.GetMetric()->GetType(),
              series.GetMonitoredResource()->GetLabels().at(statistics::TimeSeriesBuilder::kUnitString),
              series.GetValueType(),
              0,
              0,
              0};
    series.VisitPoints(
        [&](const statistics::Point& point, statistics::StatisticsVisitOptions) {
            ++seen.points;
            // The getter must match the series' value type; integers are widened to double so that
            // one field serves both.
            seen.value = series.GetValueType() == statistics::ValueType::DOUBLE
                             ? point.GetValue().GetDouble()
                             : static_cast<double>(point.GetValue().GetInteger());
            seen.endMicroseconds = point.GetTimeInterval().GetEndTime().time_since_epoch().count();
        },
        statistics::StatisticsVisitOptions());
    return seen;
}

TEST(RtcpReceiverReportExtendedStatisticsToTimeSeriesConverterTest, ThirteenSeriesOfOnePointAtTheRecordsWallClockTime) {
    tavrin::test::ThreadingTestServices services;
    // Steady 15 s, system 1,700,000,000 s; the record was made at steady 10 s.
    const auto clock = std::make_shared<tavrin::test::SettableTimeProvider>(15000000, 1700000000000000);
    const auto registry = std::make_shared<statistics::TimeSeriesRegistry>(
        services.dispatcherFactory->CreateCallingThreadDispatcher(), services.disposableFactory,
        std::make_shared<const threading::ThreadSafeDispatchingDisposableFactory>(services.disposableFactory,
                                                                                  services.dispatcherFactory));
    const auto builders = std::make_shared<statistics::TimeSeriesBuilderFactory>(clock, registry, "rr");
    const auto points = std::make_shared<statistics::PointFactory>(clock);
    // The same basic converter is used inside the extended one and on its own at the end of the
    // test.
    const auto basic = std::make_shared<RtcpReceiverReportStatisticsToTimeSeriesConverter>(clock, builders, points);
    const RtcpReceiverReportExtendedStatisticsToTimeSeriesConverter converter(clock, basic, builders, points);

    auto record = std::make_shared<RtcpReceiverReportExtendedStatisticsRecord>();
    // Above 2^31, so a signed 32-bit conversion would print a negative number in the ssrc label.
    record->ssrc = 4000000000u;
    record->fractionLost = 64;
    record->cumulativeNumberOfPacketsLost = 100;
    // 65536 + 5, that is sequence number 5 after one wrap; the upper half must survive the
    // conversion.
    record->extendedHighestSequenceNumberReceived = 65541;
    record->interarrivalJitter = 25;
    record->lastSenderReport = 0x456789ab;
    record->delaySinceLastSenderReport = 98304;
    record->timeStamp = environment::ITimeProvider::SteadyClockTimePoint(std::chrono::seconds(10));
    record->lossRate = 0.125;
    record->roundTripTime = 50000;
    record->minimumRoundTripTime = 40000;
    record->maximumRoundTripTime = 90000;
    record->roundTripTimeAverage = 55000;
    record->roundTripTimeStdDeviation = 7000;
    // Set, but without a series of its own: none of the thirteen expected names carries the sample
    // count.
    record->roundTripTimeSampleCount = 12;
    record->availableBandwidth = 2500000;

    const auto series = converter.ConvertToTimeSeries(record);
    using statistics::ValueType;
    // Prints the unit with its own stream operator, so the table follows the enum's text and
    // doesn't repeat it.
    const auto unit = [](statistics::UnitType type) {
        std::ostringstream text;
        text << type;
        return text.str();
    };
    using statistics::UnitType;
    // The record is 5 s older than the clock's steady time (15 - 10), so the end time is
    // 1,700,000,000 s - 5 s, in microseconds.
    constexpr int64_t kEnd = 1699999995000000;
    // Order matters, as the series are compared by index; the maximum round-trip time comes after
    // the standard deviation. Two values are converted on the way: fraction 64 / 256 = 0.25, and
    // delay 98304 / 65536 s = 1500000 us.
    const std::vector<Seen> expected = {
        {"FractionLost", unit(UnitType::ratio), ValueType::DOUBLE, 0.25, kEnd, 1},
        {"CumulativeNumberOfPacketsLost", unit(UnitType::count), ValueType::INT64, 100, kEnd, 1},
        {"ExtendedHighestSequenceNumberReceived", unit(UnitType::sequenceNumber), ValueType::INT64, 65541, kEnd, 1},
        {"InterArrivalJitter", unit(UnitType::milliseconds), ValueType::INT64, 25, kEnd, 1},
        {"LastSenderReport", unit(UnitType::compactNtpTimestamp), ValueType::INT64, 0x456789ab, kEnd, 1},
        {"DelaySinceLastSenderReport", unit(UnitType::microseconds), ValueType::INT64, 1500000, kEnd, 1},
        {"LossRate", unit(UnitType::ratio), ValueType::DOUBLE, 0.125, kEnd, 1},
        {"RoundTripTime", unit(UnitType::microseconds), ValueType::INT64, 50000, kEnd, 1},
        {"MinimumRoundTripTime", unit(UnitType::microseconds), ValueType::INT64, 40000, kEnd, 1},
        {"RoundTripTimeAverage", unit(UnitType::microseconds), ValueType::INT64, 55000, kEnd, 1},
        {"RoundTripTimeStdDeviation", unit(UnitType::microseconds), ValueType::INT64, 7000, kEnd, 1},
        {"MaximumRoundTripTime", unit(UnitType::microseconds), ValueType::INT64, 90000, kEnd, 1},
        {"AvailableBandwidth", unit(UnitType::bitsPerSecond), ValueType::INT64, 2500000, kEnd, 1},
    };
    // Fatal, because the loop indexes expected with the positions in series.
    ASSERT_EQ(series.size(), expected.size());
    for (size_t index = 0; index < series.size(); ++index) {
        const Seen seen = Look(*series[index]);
        EXPECT_TRUE(seen == expected[index]) << index << " " << seen.name << " " << seen.value;
        EXPECT_EQ(series[index]->GetMetricKind(), statistics::MetricKind::GAUGE) << seen.name;
        EXPECT_EQ(series[index]->GetMonitoredResource()->GetType(), "Stream");
        EXPECT_EQ(series[index]->GetMonitoredResource()->GetLabels().at("ssrc"), "4000000000");
        std::shared_ptr<statistics::ITimeSeries> registered;
        // The builders were given the registry, yet the converted series must not turn up in it
        // under the "rr" namespace.
        EXPECT_FALSE(registry->TryGetTimeSeries(statistics::TimeSeriesLookupKey("rr", seen.name), &registered));
    }

    // The first six are what the basic converter makes of the same fields.
    auto basicRecord = std::make_shared<RtcpReceiverReportStatisticsRecord>();
    // Copies the fields the two record types share, timestamp included, so both results must agree
    // in name, unit, type, value, end time and point count.
    basicRecord->ssrc = record->ssrc;
    basicRecord->fractionLost = record->fractionLost;
    basicRecord->cumulativeNumberOfPacketsLost = record->cumulativeNumberOfPacketsLost;
    basicRecord->extendedHighestSequenceNumberReceived = record->extendedHighestSequenceNumberReceived;
    basicRecord->interarrivalJitter = record->interarrivalJitter;
    basicRecord->lastSenderReport = record->lastSenderReport;
    basicRecord->delaySinceLastSenderReport = record->delaySinceLastSenderReport;
    basicRecord->timeStamp = record->timeStamp;
    const auto basicSeries = basic->ConvertToTimeSeries(basicRecord);
    ASSERT_EQ(basicSeries.size(), 6u);
    for (size_t index = 0; index < basicSeries.size(); ++index) {
        EXPECT_TRUE(Look(*basicSeries[index]) == Look(*series[index])) << index;
    }
}

TEST(RtcpReceiverReportExtendedStatisticsTest, HoldsTheLatestRecordOnceSet) {
    RtcpReceiverReportExtendedStatistics holder;
    std::shared_ptr<const RtcpReceiverReportExtendedStatisticsRecord> record;
    // Before a record is set the call returns false and leaves the pointer null.
    EXPECT_FALSE(holder.TryGetStatisticsRecord(&record));
    EXPECT_EQ(record, nullptr);
    auto first = std::make_shared<RtcpReceiverReportExtendedStatisticsRecord>();
    first->roundTripTime = 1;
    auto second = std::make_shared<RtcpReceiverReportExtendedStatisticsRecord>();
    second->roundTripTime = 2;
    holder.SetStatisticsRecord(first);
    // Replaces the first record, so the fetch below yields 2.
    holder.SetStatisticsRecord(second);
    ASSERT_TRUE(holder.TryGetStatisticsRecord(&record));
    EXPECT_EQ(record->roundTripTime, 2);
}

}  // namespace
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
