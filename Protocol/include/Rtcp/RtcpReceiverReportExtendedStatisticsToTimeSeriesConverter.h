#pragma once

#include "Common/Environment/ITimeProvider.h"
#include "Common/Statistics/ITimeSeries.h"
#include "Common/Statistics/PointFactory.h"
#include "Common/Statistics/TimeSeriesBuilderFactory.h"
#include "Protocol/Rtcp/RtcpReceiverReportExtendedStatisticsRecord.h"
#include "Protocol/Rtcp/RtcpReceiverReportStatisticsToTimeSeriesConverter.h"

#include <memory>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtcp {

// Turns an extended receiver-report record into thirteen unregistered series of one GAUGE point
// each, stamped with the wall-clock time the record was made: the basic converter's six, then
// "LossRate", "RoundTripTime", "MinimumRoundTripTime", "RoundTripTimeAverage",
// "RoundTripTimeStdDeviation", "MaximumRoundTripTime" and "AvailableBandwidth".
class RtcpReceiverReportExtendedStatisticsToTimeSeriesConverter {
public:
    RtcpReceiverReportExtendedStatisticsToTimeSeriesConverter(
        const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
        const std::shared_ptr<const RtcpReceiverReportStatisticsToTimeSeriesConverter>& basicConverter,
        const std::shared_ptr<const statistics::TimeSeriesBuilderFactory>& builderFactory,
        const std::shared_ptr<const statistics::PointFactory>& pointFactory);

    std::vector<std::shared_ptr<statistics::ITimeSeries>> ConvertToTimeSeries(
        const std::shared_ptr<const RtcpReceiverReportExtendedStatisticsRecord>& record) const;

private:
    std::shared_ptr<statistics::ITimeSeries> Microseconds(
        uint32_t ssrc, const char* name, int64_t value,
        const RtcpReceiverReportStatisticsToTimeSeriesConverter::Time& time) const;

    const std::shared_ptr<const environment::ITimeProvider> timeProvider_;
    const std::shared_ptr<const RtcpReceiverReportStatisticsToTimeSeriesConverter> basicConverter_;
    const std::shared_ptr<const statistics::TimeSeriesBuilderFactory> builderFactory_;
    const std::shared_ptr<const statistics::PointFactory> pointFactory_;
};

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
