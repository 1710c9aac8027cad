// The six series made from a statistics record: names by direction, values, the "ssrc" label and the
// wall-clock time of the record's last packet; nothing registered.
#include "Protocol/Rtp/RtpStatisticsToTimeSeriesConverter.h"

#include "Common/Statistics/Metric.h"
#include "Common/Statistics/MonitoredResource.h"
#include "Common/Statistics/TimeSeriesLookupKey.h"
#include "Common/Statistics/TimeSeriesRegistry.h"
#include "Common/Threading/ThreadSafeDispatchingDisposableFactory.h"
#include "CommonTest/SettableTimeProvider.h"
#include "CommonTest/ThreadingTestServices.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace {

// Converts one record as incoming and then as outgoing, and compares the six series with a table
// in order. The clock is settable, so the expected time can be worked out beforehand.
TEST(RtpStatisticsToTimeSeriesConverterTest, MakesSixSeriesOfOnePoint) {
    tavrin::test::ThreadingTestServices services;
    const auto clock = std::make_shared<tavrin::test::SettableTimeProvider>();
    // The same registry goes into the builder factory, so a series registered while it is made
    // would show up in the lookup at the end.
    const auto registry = std::make_shared<statistics::TimeSeriesRegistry>(
        services.dispatcherFactory->CreateCallingThreadDispatcher(), services.disposableFactory,
        std::make_shared<const threading::ThreadSafeDispatchingDisposableFactory>(services.disposableFactory,
                                                                                  services.dispatcherFactory));
    const RtpStatisticsToTimeSeriesConverter converter(
        clock, std::make_shared<statistics::TimeSeriesBuilderFactory>(clock, registry, "7"),
        std::make_shared<statistics::PointFactory>(clock));
    auto record = std::make_shared<RtpStatisticsRecord>();
    record->interarrivalJitterMilliseconds = 12;
    record->packetCount = 300;
    record->expectedPacketCount = 303;
    record->packetCountBeforeFirstSequenceNumber = 2;
    // Both sequence numbers lie above 65535, so they must come out as the full extended values and
    // not be cut to 16 bits.
    record->highestSequenceNumber = 131074;
    record->firstSequenceNumber = 65836;
    // The last packet passed 2 s ago.
    record->lastLocalTimeStamp = clock->GetSteadyClockTimePoint().time_since_epoch().count() - 2000000;
    const int64_t expectedTime = clock->GetSystemClockTimePoint().time_since_epoch().count() - 2000000;

    struct Case {
        StatisticsType type;
        uint32_t ssrc;
        const char* jitterName;
    };
    // The SSRCs are the two ends of the 32-bit range, so a label printed as a signed number would
    // show up as -1. Of the names, the jitter's is the one that changes with the direction.
    const std::vector<Case> cases = {{StatisticsType::Incoming, 0, "InterArrivalJitter"},
                                     {StatisticsType::Outgoing, 4294967295u, "TransmissionJitter"}};
    std::shared_ptr<statistics::ITimeSeries> first;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.jitterName);
        const auto series = converter.ConvertToTimeSeries(parsing::RtpSsrc(c.ssrc), c.type, record, nullptr);
        // The position counts: series i is compared with row i.
        const std::vector<std::pair<std::string, int64_t>> expected = {{c.jitterName, 12},
                                                                       {"PacketCount", 300},
                                                                       {"ExpectedPacketCount", 303},
                                                                       {"PacketCountBeforeFirstSequenceNumber", 2},
                                                                       {"MaxSequenceNumber", 131074},
                                                                       {"FirstSequenceNumber", 65836}};
        ASSERT_EQ(series.size(), expected.size());
        for (size_t i = 0; i < series.size(); ++i) {
            SCOPED_TRACE(expected[i].first);
            EXPECT_EQ(series[i]->GetMetric()->GetType(), expected[i].first);
            EXPECT_EQ(series[i]->GetMonitoredResource()->GetType(), "Stream");
            EXPECT_EQ(series[i]->GetMonitoredResource()->GetLabels().at("ssrc"), std::to_string(c.ssrc));
            // Exactly one point, so the visitor below cannot pass by never being called.
            ASSERT_EQ(series[i]->GetNumberOfPoints(), 1u);
            series[i]->VisitPoints(
                [&](const statistics::Point& point, statistics::StatisticsVisitOptions) {
                    EXPECT_EQ(point.GetValue().GetInteger(), expected[i].second);
                    EXPECT_EQ(point.GetTimeInterval().GetEndTime().time_since_epoch().count(), expectedTime);
                },
                statistics::StatisticsVisitOptions());
            std::shared_ptr<statistics::ITimeSeries> registered;
            // "7" is the identifier given to the builder factory, so this is the key a registered
            // series would be expected under.
            EXPECT_FALSE(
                registry->TryGetTimeSeries(statistics::TimeSeriesLookupKey("7", expected[i].first), &registered));
        }
        // The second conversion must make a new series rather than return the first one's. `first`
        // keeps the earlier object alive, so its address cannot be reused. On the first pass this
        // merely checks for null.
        EXPECT_NE(series[1], first);
        first = series[1];
    }
}

}  // namespace
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
