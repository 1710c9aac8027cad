/*
 * Turns one RTP statistics record into six time series for a stream, each holding a single gauge
 * point. All six points carry the same time, that of the last packet rather than of the
 * conversion, so the time is worked out once and handed to the helper that builds each series.
 */
#include "Protocol/Rtp/RtpStatisticsToTimeSeriesConverter.h"

#include "Common/Math/SaturatingArithmetic.h"
#include "Common/Statistics/MetricKind.h"
#include "Common/Statistics/PointBuilder.h"
#include "Common/Statistics/TimeSeriesBuilder.h"
#include "Common/Statistics/ValueType.h"

namespace tavrin {
namespace protocol {
namespace rtp {

RtpStatisticsToTimeSeriesConverter::RtpStatisticsToTimeSeriesConverter(
    const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
    const std::shared_ptr<const statistics::TimeSeriesBuilderFactory>& factory,
    const std::shared_ptr<const statistics::PointFactory>& pointFactory)
    : timeProvider_(timeProvider), factory_(factory), pointFactory_(pointFactory) {}

// The current record must not be null, as it is read unchecked. The values are the totals it
// holds, not differences between two records.
std::vector<std::shared_ptr<statistics::ITimeSeries>> RtpStatisticsToTimeSeriesConverter::ConvertToTimeSeries(
    const parsing::RtpSsrc& ssrc, StatisticsType type, const std::shared_ptr<const RtpStatisticsRecord>& current,
    const std::shared_ptr<const RtpStatisticsRecord>& /*previous*/) const {
    // The steady-clock time of the last packet carried over to the system clock.
    const int64_t sinceLastPacket = math::SaturatingSubtract(
        timeProvider_->GetSteadyClockTimePoint().time_since_epoch().count(), current->lastLocalTimeStamp);
    // With a steady clock at 5,000,000, a last packet at 4,800,000 and a system clock at
    // 1,000,000,000, the packet is 200,000 old and its time is 999,800,000. The raw counts are
    // subtracted directly, so both clocks and the record must count microseconds.
    const environment::ITimeProvider::SystemClockTimePoint time(std::chrono::microseconds(math::SaturatingSubtract(
        timeProvider_->GetSystemClockTimePoint().time_since_epoch().count(), sinceLastPacket)));
    using statistics::UnitType;
    // Only the name of the jitter series depends on the direction; any type other than Incoming
    // gives TransmissionJitter.
    return {
        CreateStatisticTimeSeries(type == StatisticsType::Incoming ? "InterArrivalJitter" : "TransmissionJitter",
                                  UnitType::milliseconds, ssrc,
                                  static_cast<uint64_t>(current->interarrivalJitterMilliseconds), time),
        CreateStatisticTimeSeries("PacketCount", UnitType::count, ssrc, current->packetCount, time),
        CreateStatisticTimeSeries("ExpectedPacketCount", UnitType::count, ssrc, current->expectedPacketCount, time),
        CreateStatisticTimeSeries("PacketCountBeforeFirstSequenceNumber", UnitType::count, ssrc,
                                  current->packetCountBeforeFirstSequenceNumber, time),
        CreateStatisticTimeSeries("MaxSequenceNumber", UnitType::sequenceNumber, ssrc, current->highestSequenceNumber,
                                  time),
        CreateStatisticTimeSeries("FirstSequenceNumber", UnitType::sequenceNumber, ssrc, current->firstSequenceNumber,
                                  time),
    };
}

// Builds the point first, then the series around it; the metric kind is set on both and has to
// agree.
std::shared_ptr<statistics::ITimeSeries> RtpStatisticsToTimeSeriesConverter::CreateStatisticTimeSeries(
    const std::string& name, statistics::UnitType unit, const parsing::RtpSsrc& ssrc, uint64_t value,
    const environment::ITimeProvider::SystemClockTimePoint& time) const {
    // A gauge is a reading at one instant, hence the equal start and end times. The value is
    // stored signed, so counts keep their meaning up to 2^63 - 1.
    statistics::Point point = pointFactory_->CreatePointBuilder()
                                  .WithMetricKind(statistics::MetricKind::GAUGE)
                                  .WithIntegerStatsValue(static_cast<int64_t>(value))
                                  .WithStartTime(time)
                                  .WithEndTime(time)
                                  .BuildPoint();
    // The SSRC is written as a decimal label, which tells apart series of the same name from
    // different streams.
    return factory_->CreateTimeSeriesBuilder()
        .WithMonitoredResourceLabel("ssrc", std::to_string(ssrc.GetValue()))
        .WithMetricType(name)
        .WithMonitoredResourceType("Stream")
        .WithMetricKind(statistics::MetricKind::GAUGE)
        .WithValueType(statistics::ValueType::INT64)
        .WithUnitType(unit)
        .AddPoint(std::move(point))
        .BuildTimeSeries();
}

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
