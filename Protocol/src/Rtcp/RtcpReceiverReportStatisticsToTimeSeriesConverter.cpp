/*
 * Turns a receiver-report record into six gauge time series, each with a single point labelled by
 * the SSRC. The record's steady-clock time is first moved onto the system clock, then one creator
 * per field picks the name, unit and scaling, and CreateTimeSeries adds what is common to them.
 * The extended converter reuses the creators and the static time conversion, so a change to a name
 * or a unit here shows up in its output as well.
 */
#include "Protocol/Rtcp/RtcpReceiverReportStatisticsToTimeSeriesConverter.h"

#include <string>
#include <utility>

namespace tavrin {
namespace protocol {
namespace rtcp {

RtcpReceiverReportStatisticsToTimeSeriesConverter::RtcpReceiverReportStatisticsToTimeSeriesConverter(
    const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
    const std::shared_ptr<const statistics::TimeSeriesBuilderFactory>& builderFactory,
    const std::shared_ptr<const statistics::PointFactory>& pointFactory)
    : timeProvider_(timeProvider), builderFactory_(builderFactory), pointFactory_(pointFactory) {}

// Uses the converter's own time provider; the static overload serves callers that bring their own.
RtcpReceiverReportStatisticsToTimeSeriesConverter::Time RtcpReceiverReportStatisticsToTimeSeriesConverter::ToSystemTime(
    const environment::ITimeProvider::SteadyClockTimePoint& timeStamp) const {
    return ToSystemTime(*timeProvider_, timeStamp);
}

// Steady-clock times have no calendar meaning, so the time is shifted by the present distance
// between the two clocks. With the steady clock at 100 s, the system clock at 1000 s and a time
// stamp of 95 s, the result is 95 + (1000 - 100) = 995 s, which is 5 s ago on both.
RtcpReceiverReportStatisticsToTimeSeriesConverter::Time RtcpReceiverReportStatisticsToTimeSeriesConverter::ToSystemTime(
    const environment::ITimeProvider& clock, const environment::ITimeProvider::SteadyClockTimePoint& timeStamp) {
    // The two readings belong next to each other: any delay between them is added to the result as
    // an error.
    const auto steadyNow = clock.GetSteadyClockTimePoint();
    const auto systemNow = clock.GetSystemClockTimePoint();
    // Time points of different clocks cannot be subtracted from one another, so the sum is done on
    // their durations since each epoch. A system clock that is set anew changes the distance, and
    // so the result of later conversions.
    return Time(timeStamp.time_since_epoch() + (systemNow.time_since_epoch() - steadyNow.time_since_epoch()));
}

std::vector<std::shared_ptr<statistics::ITimeSeries>>
RtcpReceiverReportStatisticsToTimeSeriesConverter::ConvertToTimeSeries(
    const std::shared_ptr<RtcpReceiverReportStatisticsRecord>& record) const {
    // Converted once, so all six points carry the same end time; a conversion per point could give
    // slightly different ones.
    const Time time = ToSystemTime(record->timeStamp);
    const uint32_t ssrc = record->ssrc;
    return {CreateFractionLostTimeSeries(ssrc, record->fractionLost, time),
            CreateCumulativeNumberOfPacketsLostTimeSeries(ssrc, record->cumulativeNumberOfPacketsLost, time),
            CreateExtendedHighestSequenceNumberReceivedTimeSeries(ssrc, record->extendedHighestSequenceNumberReceived,
                                                                  time),
            CreateInterarrivalJitterTimeSeries(ssrc, static_cast<uint32_t>(record->interarrivalJitter), time),
            CreateLastSrTimeSeries(ssrc, record->lastSenderReport, time),
            CreateDelaySinceLastSrTimeSeries(ssrc, record->delaySinceLastSenderReport, time)};
}

// The frame shared by every series: the SSRC as decimal text in a label, the resource type, and
// the gauge kind. The kind is fixed here, so callers must build their points as gauges too. The
// caller's builder is used up by the call and should not be used again.
std::shared_ptr<statistics::ITimeSeries> RtcpReceiverReportStatisticsToTimeSeriesConverter::CreateTimeSeries(
    uint32_t ssrc, const char* name, statistics::UnitType unit, statistics::ValueType valueType,
    statistics::PointBuilder&& point) const {
    return builderFactory_->CreateTimeSeriesBuilder()
        .WithMonitoredResourceLabel("ssrc", std::to_string(ssrc))
        .WithMetricType(name)
        .WithUnitType(unit)
        .WithMonitoredResourceType("Stream")
        .WithMetricKind(statistics::MetricKind::GAUGE)
        .WithValueType(valueType)
        .AddPoint(point.BuildPoint())
        .BuildTimeSeries();
}

// The 8-bit field counts 256ths: 64 becomes 0.25, and the largest value, 255, becomes 0.99609375,
// so 1.0 is never reached. Dividing by the double 256.0 avoids an integer division, which would
// give 0 for every value.
std::shared_ptr<statistics::ITimeSeries>
RtcpReceiverReportStatisticsToTimeSeriesConverter::CreateFractionLostTimeSeries(uint32_t ssrc, uint8_t value,
                                                                                const Time& time) const {
    return CreateTimeSeries(ssrc, "FractionLost", statistics::UnitType::ratio, statistics::ValueType::DOUBLE,
                            std::move(pointFactory_->CreatePointBuilder()
                                          .WithMetricKind(statistics::MetricKind::GAUGE)
                                          .WithDoubleStatsValue(value / 256.0)
                                          .WithEndTime(time)));
}

// A gauge fits this total because it can fall: in RFC 3550, late and duplicate packets count as
// received and lower the loss.
std::shared_ptr<statistics::ITimeSeries>
RtcpReceiverReportStatisticsToTimeSeriesConverter::CreateCumulativeNumberOfPacketsLostTimeSeries(
    uint32_t ssrc, uint64_t value, const Time& time) const {
    return CreateTimeSeries(ssrc, "CumulativeNumberOfPacketsLost", statistics::UnitType::count,
                            statistics::ValueType::INT64,
                            std::move(pointFactory_->CreatePointBuilder()
                                          .WithMetricKind(statistics::MetricKind::GAUGE)
                                          .WithUnsignedIntegerStatsValue(value)
                                          .WithEndTime(time)));
}

// By RFC 3550 the upper 16 bits count the wraps of the sequence number and the lower 16 hold the
// highest one received. 65537 thus means one wrap and sequence number 1. The combined value is
// published unsplit.
std::shared_ptr<statistics::ITimeSeries>
RtcpReceiverReportStatisticsToTimeSeriesConverter::CreateExtendedHighestSequenceNumberReceivedTimeSeries(
    uint32_t ssrc, uint32_t value, const Time& time) const {
    return CreateTimeSeries(ssrc, "ExtendedHighestSequenceNumberReceived", statistics::UnitType::sequenceNumber,
                            statistics::ValueType::INT64,
                            std::move(pointFactory_->CreatePointBuilder()
                                          .WithMetricKind(statistics::MetricKind::GAUGE)
                                          .WithIntegerStatsValue(value)
                                          .WithEndTime(time)));
}

// The value is passed on unchanged under a millisecond unit, so it must be converted from RTP
// clock ticks beforehand: at 90 kHz, 900 ticks are 10 ms.
std::shared_ptr<statistics::ITimeSeries>
RtcpReceiverReportStatisticsToTimeSeriesConverter::CreateInterarrivalJitterTimeSeries(uint32_t ssrc, uint32_t value,
                                                                                      const Time& time) const {
    return CreateTimeSeries(ssrc, "InterArrivalJitter", statistics::UnitType::milliseconds,
                            statistics::ValueType::INT64,
                            std::move(pointFactory_->CreatePointBuilder()
                                          .WithMetricKind(statistics::MetricKind::GAUGE)
                                          .WithIntegerStatsValue(value)
                                          .WithEndTime(time)));
}

// Published raw in the compact NTP form, with seconds in the upper 16 bits and the fraction in the
// lower 16: 0x00018000 is 1.5 s. By RFC 3550 a receiver sends 0 when it has had no sender report
// yet.
std::shared_ptr<statistics::ITimeSeries> RtcpReceiverReportStatisticsToTimeSeriesConverter::CreateLastSrTimeSeries(
    uint32_t ssrc, uint32_t value, const Time& time) const {
    return CreateTimeSeries(ssrc, "LastSenderReport", statistics::UnitType::compactNtpTimestamp,
                            statistics::ValueType::INT64,
                            std::move(pointFactory_->CreatePointBuilder()
                                          .WithMetricKind(statistics::MetricKind::GAUGE)
                                          .WithIntegerStatsValue(value)
                                          .WithEndTime(time)));
}

// An input of 98304 gives 1500000 microseconds (1.5 s), and 1 gives 15. Multiplying first keeps
// the part below a second, which dividing first would drop. The largest input gives 65535999984,
// too much for 32 bits.
std::shared_ptr<statistics::ITimeSeries>
RtcpReceiverReportStatisticsToTimeSeriesConverter::CreateDelaySinceLastSrTimeSeries(uint32_t ssrc, uint32_t value,
                                                                                    const Time& time) const {
    // 1/65536 s units to microseconds, truncated; 64 bits never overflow.
    const int64_t microseconds = static_cast<int64_t>(uint64_t{value} * 1000000u / 65536u);
    return CreateTimeSeries(ssrc, "DelaySinceLastSenderReport", statistics::UnitType::microseconds,
                            statistics::ValueType::INT64,
                            std::move(pointFactory_->CreatePointBuilder()
                                          .WithMetricKind(statistics::MetricKind::GAUGE)
                                          .WithIntegerStatsValue(microseconds)
                                          .WithEndTime(time)));
}

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
