/*
 * Turns one extended receiver-report record into thirteen gauge time series, each holding one
 * point. The six fields shared with the plain report go through the basic converter's creators, so
 * both converters publish them under the same names and units. The loss rate, five round-trip
 * values and the bandwidth are added here, with the basic converter's CreateTimeSeries supplying
 * the common labels.
 */
#include "Protocol/Rtcp/RtcpReceiverReportExtendedStatisticsToTimeSeriesConverter.h"

#include <utility>

namespace tavrin {
namespace protocol {
namespace rtcp {

RtcpReceiverReportExtendedStatisticsToTimeSeriesConverter::RtcpReceiverReportExtendedStatisticsToTimeSeriesConverter(
    const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
    const std::shared_ptr<const RtcpReceiverReportStatisticsToTimeSeriesConverter>& basicConverter,
    const std::shared_ptr<const statistics::TimeSeriesBuilderFactory>& builderFactory,
    const std::shared_ptr<const statistics::PointFactory>& pointFactory)
    : timeProvider_(timeProvider),
      basicConverter_(basicConverter),
      builderFactory_(builderFactory),
      pointFactory_(pointFactory) {}

std::vector<std::shared_ptr<statistics::ITimeSeries>>
RtcpReceiverReportExtendedStatisticsToTimeSeriesConverter::ConvertToTimeSeries(
    const std::shared_ptr<const RtcpReceiverReportExtendedStatisticsRecord>& record) const {
    // One reading of the two clocks for every point of the call.
    const auto time =
        RtcpReceiverReportStatisticsToTimeSeriesConverter::ToSystemTime(*timeProvider_, record->timeStamp);
    // The record was read just above without a check, so callers must pass one that is not null.
    const uint32_t ssrc = record->ssrc;
    const auto& basic = *basicConverter_;
    // These six come in the same order as in the basic converter's own result. The jitter is cut
    // to the 32 bits its creator takes.
    std::vector<std::shared_ptr<statistics::ITimeSeries>> series{
        basic.CreateFractionLostTimeSeries(ssrc, record->fractionLost, time),
        basic.CreateCumulativeNumberOfPacketsLostTimeSeries(ssrc, record->cumulativeNumberOfPacketsLost, time),
        basic.CreateExtendedHighestSequenceNumberReceivedTimeSeries(ssrc, record->extendedHighestSequenceNumberReceived,
                                                                    time),
        basic.CreateInterarrivalJitterTimeSeries(ssrc, static_cast<uint32_t>(record->interarrivalJitter), time),
        basic.CreateLastSrTimeSeries(ssrc, record->lastSenderReport, time),
        basic.CreateDelaySinceLastSrTimeSeries(ssrc, record->delaySinceLastSenderReport, time)};
    // Six series are already in the list and seven follow: the loss rate, five round-trip values
    // and the bandwidth. Reserving 13 lets them be appended without another reallocation; raise
    // the number when adding a series.
    series.reserve(13);
    // CreateTimeSeries takes the point builder by rvalue reference, hence the move. The temporary
    // builder lives until the end of the full statement, so the reference stays valid during the
    // call.
    series.push_back(basic.CreateTimeSeries(ssrc, "LossRate", statistics::UnitType::ratio,
                                            statistics::ValueType::DOUBLE,
                                            std::move(pointFactory_->CreatePointBuilder()
                                                          .WithMetricKind(statistics::MetricKind::GAUGE)
                                                          .WithDoubleStatsValue(record->lossRate)
                                                          .WithEndTime(time))));
    // The store fills the round-trip fields only when the report has round-trip statistics;
    // otherwise the record's initial values are published here.
    series.push_back(Microseconds(ssrc, "RoundTripTime", record->roundTripTime, time));
    series.push_back(Microseconds(ssrc, "MinimumRoundTripTime", record->minimumRoundTripTime, time));
    series.push_back(Microseconds(ssrc, "RoundTripTimeAverage", record->roundTripTimeAverage, time));
    series.push_back(Microseconds(ssrc, "RoundTripTimeStdDeviation", record->roundTripTimeStdDeviation, time));
    series.push_back(Microseconds(ssrc, "MaximumRoundTripTime", record->maximumRoundTripTime, time));
    // A record from the store holds 0 when the report had no bandwidth, so a point of 0 can also
    // mean that none was known.
    series.push_back(basic.CreateTimeSeries(ssrc, "AvailableBandwidth", statistics::UnitType::bitsPerSecond,
                                            statistics::ValueType::INT64,
                                            std::move(pointFactory_->CreatePointBuilder()
                                                          .WithMetricKind(statistics::MetricKind::GAUGE)
                                                          .WithUnsignedIntegerStatsValue(record->availableBandwidth)
                                                          .WithEndTime(time))));
    return series;
}

// Builds a one-point gauge series. The value is not converted, only labelled, so it must already
// be in microseconds: 1500 is published as 1500 and means 1.5 ms.
std::shared_ptr<statistics::ITimeSeries> RtcpReceiverReportExtendedStatisticsToTimeSeriesConverter::Microseconds(
    uint32_t ssrc, const char* name, int64_t value,
    const RtcpReceiverReportStatisticsToTimeSeriesConverter::Time& time) const {
    return basicConverter_->CreateTimeSeries(ssrc, name, statistics::UnitType::microseconds,
                                             statistics::ValueType::INT64,
                                             std::move(pointFactory_->CreatePointBuilder()
                                                           .WithMetricKind(statistics::MetricKind::GAUGE)
                                                           .WithIntegerStatsValue(value)
                                                           .WithEndTime(time)));
}

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
