// A receiver-report record as six unregistered series of one GAUGE point each: the values and
// units of every field, the fraction and DLSR scaled, and the points stamped with the wall-clock
// time the record was made.
#include "Common/Statistics/TimeSeriesRegistry.h"
#include "Common/Threading/ThreadSafeDispatchingDisposableFactory.h"
#include "CommonTest/SettableTimeProvider.h"
#include "CommonTest/ThreadingTestServices.h"
#include "Protocol/Rtcp/RtcpReceiverReportStatisticsToTimeSeriesConverter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace {

// One series flattened for comparison. Holding the value as a double lets a single table of
// expected numbers cover integer and double series; the largest integer used, 0x456789ab, is far
// below 2^53, so the widening loses nothing.
struct RtcpReceiverReportStatisticsToTimeSeriesConverterSeen {
    std::string name;
    double value;
    int64_t endMicroseconds;
    size_t points;
};

RtcpReceiverReportStatisticsToTimeSeriesConverterSeen RtcpReceiverReportStatisticsToTimeSeriesConverterLook(
    const statistics::ITimeSeries& series) {
    // The zeros stand if no point is visited, and the point count then fails its own expectation.
    RtcpReceiverReportStatisticsToTimeSeriesConverterSeen seen{series.GetMetric()->GetType(), 0, 0, 0};
    series.VisitPoints(
        [&](const statistics::Point& point, statistics::StatisticsVisitOptions) {
            // Value and end time are overwritten on each visit, so the last point wins. Only a
            // count of exactly one shows that the other two fields describe the whole series.
            ++seen.points;
            // The getter follows the value type the series declares, because the converter mixes
            // types: the fraction is a DOUBLE series.
            seen.value = series.GetValueType() == statistics::ValueType::DOUBLE
                             ? point.GetValue().GetDouble()
                             : static_cast<double>(point.GetValue().GetInteger());
            seen.endMicroseconds = point.GetTimeInterval().GetEndTime().time_since_epoch().count();
        },
        statistics::StatisticsVisitOptions());
    return seen;
}

TEST(RtcpReceiverReportStatisticsToTimeSeriesConverterTest, SixSeriesOfOnePointAtTheRecordsWallClockTime) {
    tavrin::test::ThreadingTestServices services;
    // Steady 15 s, system 1,700,000,000 s.
    const auto clock = std::make_shared<tavrin::test::SettableTimeProvider>(15000000, 1700000000000000);
    // The builder factory below gets this same registry and the namespace "rr", so a series that
    // had been registered would turn up in the lookup at the end of the loop.
    const auto registry = std::make_shared<statistics::TimeSeriesRegistry>(
        services.dispatcherFactory->CreateCallingThreadDispatcher(), services.disposableFactory,
        std::make_shared<const threading::ThreadSafeDispatchingDisposableFactory>(services.disposableFactory,
                                                                                  services.dispatcherFactory));
    RtcpReceiverReportStatisticsToTimeSeriesConverter converter(
        clock, std::make_shared<statistics::TimeSeriesBuilderFactory>(clock, registry, "rr"),
        std::make_shared<statistics::PointFactory>(clock));

    struct Case {
        uint8_t fraction;
        uint32_t delay;
        double fractionSeen;
        double delaySeen;
    };
    // The fraction is in 1/256 units: 64 / 256 = 0.25 and 255 / 256 = 0.99609375, both exact in
    // binary, so plain equality works. The delay is in 1/65536 s and comes out in microseconds:
    // 98304 / 65536 = 1.5 s = 1500000, while 1 / 65536 s is about 15.26 and is reported as the
    // whole number 15.
    for (const Case& c : std::vector<Case>{{64, 98304, 0.25, 1500000}, {255, 1, 0.99609375, 15}, {0, 0, 0, 0}}) {
        auto record = std::make_shared<RtcpReceiverReportStatisticsRecord>();
        // Above 2147483647, so a trip through a signed 32-bit integer would show as a negative
        // "ssrc" label.
        record->ssrc = 4000000000u;
        record->fractionLost = c.fraction;
        record->cumulativeNumberOfPacketsLost = 100;
        // 65541 = 65536 + 5, a number that no longer fits in 16 bits, so a cut to the plain
        // sequence number would give 5.
        record->extendedHighestSequenceNumberReceived = 65541;
        record->interarrivalJitter = 25;
        record->lastSenderReport = 0x456789ab;
        record->delaySinceLastSenderReport = c.delay;
        // Five seconds before the clock's steady time of 15 s. The same distance taken from the
        // system time, 1700000000 s - 5 s, gives the end time expected below, 1699999995 s; a
        // point stamped with the time of conversion would be five seconds later.
        record->timeStamp = environment::ITimeProvider::SteadyClockTimePoint(std::chrono::seconds(10));

        const auto series = converter.ConvertToTimeSeries(record);
        // Fatal, because the loop below indexes the expected table by the position in this result,
        // and a seventh series would read past its end.
        ASSERT_EQ(series.size(), 6u);
        const std::vector<std::pair<std::string, double>> expected = {
            {"FractionLost", c.fractionSeen},
            {"CumulativeNumberOfPacketsLost", 100},
            {"ExtendedHighestSequenceNumberReceived", 65541},
            {"InterArrivalJitter", 25},
            {"LastSenderReport", static_cast<double>(0x456789ab)},
            {"DelaySinceLastSenderReport", c.delaySeen},
        };
        for (size_t index = 0; index < series.size(); ++index) {
            const RtcpReceiverReportStatisticsToTimeSeriesConverterSeen seen =
                RtcpReceiverReportStatisticsToTimeSeriesConverterLook(*series[index]);
            EXPECT_EQ(seen.name, expected[index].first);
            EXPECT_EQ(seen.value, expected[index].second) << seen.name;
            EXPECT_EQ(seen.points, 1u) << seen.name;
            EXPECT_EQ(seen.endMicroseconds, 1699999995000000) << seen.name;
            EXPECT_EQ(series[index]->GetMetricKind(), statistics::MetricKind::GAUGE);
            EXPECT_EQ(series[index]->GetMonitoredResource()->GetType(), "Stream");
            EXPECT_EQ(series[index]->GetMonitoredResource()->GetLabels().at("ssrc"), "4000000000");
            std::shared_ptr<statistics::ITimeSeries> registered;
            EXPECT_FALSE(registry->TryGetTimeSeries(statistics::TimeSeriesLookupKey("rr", seen.name), &registered));
        }
        EXPECT_EQ(series[0]->GetValueType(), statistics::ValueType::DOUBLE);
    }
}

}  // namespace
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
