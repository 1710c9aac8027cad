#pragma once

#include "Common/Environment/ITimeProvider.h"
#include "Common/Statistics/ITimeSeries.h"
#include "Common/Statistics/PointFactory.h"
#include "Common/Statistics/TimeSeriesBuilderFactory.h"
#include "Common/Statistics/UnitType.h"
#include "Protocol/Rtp/Parsing/RtpSsrc.h"
#include "Protocol/Rtp/RtpStatisticsRecord.h"
#include "Protocol/Rtp/StatisticsType.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtp {

// Turns a stream's current statistics record into six series of one point each, labelled with its
// SSRC and stamped with the wall-clock time at which the record's last packet passed: the jitter
// ("InterArrivalJitter" received, "TransmissionJitter" sent), "PacketCount", "ExpectedPacketCount",
// "PacketCountBeforeFirstSequenceNumber", "MaxSequenceNumber" and "FirstSequenceNumber". The series
// are handed out, not registered. Stateless; any thread.
class RtpStatisticsToTimeSeriesConverter {
public:
    RtpStatisticsToTimeSeriesConverter(const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
                                       const std::shared_ptr<const statistics::TimeSeriesBuilderFactory>& factory,
                                       const std::shared_ptr<const statistics::PointFactory>& pointFactory);

    // `previous` is not consulted.
    std::vector<std::shared_ptr<statistics::ITimeSeries>> ConvertToTimeSeries(
        const parsing::RtpSsrc& ssrc, StatisticsType type, const std::shared_ptr<const RtpStatisticsRecord>& current,
        const std::shared_ptr<const RtpStatisticsRecord>& previous) const;

    std::shared_ptr<statistics::ITimeSeries> CreateStatisticTimeSeries(
        const std::string& name, statistics::UnitType unit, const parsing::RtpSsrc& ssrc, uint64_t value,
        const environment::ITimeProvider::SystemClockTimePoint& time) const;

private:
    const std::shared_ptr<const environment::ITimeProvider> timeProvider_;
    const std::shared_ptr<const statistics::TimeSeriesBuilderFactory> factory_;
    const std::shared_ptr<const statistics::PointFactory> pointFactory_;
};

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
