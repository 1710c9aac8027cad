/*
 * Splits one receiver-report record into six single-point series, one for each reported figure.
 * ConvertToTimeSeries takes a whole record, while the per-figure methods take plain values, so
 * they also serve a record of another type that carries the same figures. The record's
 * steady-clock stamp has to pass through ToSystemTime first, because the per-figure methods expect
 * wall-clock time.
 */
#pragma once

#include "Common/Environment/ITimeProvider.h"
#include "Common/Statistics/ITimeSeries.h"
#include "Common/Statistics/PointFactory.h"
#include "Common/Statistics/TimeSeriesBuilderFactory.h"
#include "Protocol/Rtcp/RtcpReceiverReportStatisticsRecord.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtcp {

// Turns a receiver-report record into unregistered series of one GAUGE point each, stamped with
// the wall-clock time the record was made.
class RtcpReceiverReportStatisticsToTimeSeriesConverter {
public:
    using Time = environment::ITimeProvider::SystemClockTimePoint;

    // The three services are held in const members, so they stay the same for the converter's
    // lifetime and a converter cannot be assigned to.
    RtcpReceiverReportStatisticsToTimeSeriesConverter(
        const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
        const std::shared_ptr<const statistics::TimeSeriesBuilderFactory>& builderFactory,
        const std::shared_ptr<const statistics::PointFactory>& pointFactory);

    // "FractionLost", "CumulativeNumberOfPacketsLost", "ExtendedHighestSequenceNumberReceived",
    // "InterArrivalJitter", "LastSenderReport", "DelaySinceLastSenderReport", in that order.
    std::vector<std::shared_ptr<statistics::ITimeSeries>> ConvertToTimeSeries(
        const std::shared_ptr<RtcpReceiverReportStatisticsRecord>& record) const;

    // The wall-clock time of a steady-clock time stamp.
    Time ToSystemTime(const environment::ITimeProvider::SteadyClockTimePoint& timeStamp) const;
    // The same on the given clock: one reading of its steady and system times.
    static Time ToSystemTime(const environment::ITimeProvider& clock,
                             const environment::ITimeProvider::SteadyClockTimePoint& timeStamp);

    // RTCP expresses this fraction in 256ths: a value of 64 means a quarter of the packets were
    // lost.
    std::shared_ptr<statistics::ITimeSeries> CreateFractionLostTimeSeries(uint32_t ssrc, uint8_t value,
                                                                          const Time& time) const;
    // Takes 64 bits, like the record, so an unclipped total beyond the report's signed 24-bit
    // field (maximum 8388607) still fits.
    std::shared_ptr<statistics::ITimeSeries> CreateCumulativeNumberOfPacketsLostTimeSeries(uint32_t ssrc,
                                                                                           uint64_t value,
                                                                                           const Time& time) const;
    // RTCP puts the count of sequence number wraps in the high 16 bits: 65546 is one wrap plus
    // sequence number 10.
    std::shared_ptr<statistics::ITimeSeries> CreateExtendedHighestSequenceNumberReceivedTimeSeries(
        uint32_t ssrc, uint32_t value, const Time& time) const;
    // The record keeps jitter as int64_t, so only values from 0 to 4294967295 reach this parameter
    // unchanged.
    std::shared_ptr<statistics::ITimeSeries> CreateInterarrivalJitterTimeSeries(uint32_t ssrc, uint32_t value,
                                                                                const Time& time) const;
    // RTCP uses the middle 32 bits of the sender report's NTP time: 0x0001000280000000 gives
    // 0x00028000. Zero means no sender report had arrived.
    std::shared_ptr<statistics::ITimeSeries> CreateLastSrTimeSeries(uint32_t ssrc, uint32_t value,
                                                                    const Time& time) const;
    // Counted in units of 1/65536 second, so 98304 is 1.5 seconds.
    std::shared_ptr<statistics::ITimeSeries> CreateDelaySinceLastSrTimeSeries(uint32_t ssrc, uint32_t value,
                                                                              const Time& time) const;

    // One series of one GAUGE point.
    std::shared_ptr<statistics::ITimeSeries> CreateTimeSeries(uint32_t ssrc, const char* name,
                                                              statistics::UnitType unit,
                                                              statistics::ValueType valueType,
                                                              statistics::PointBuilder&& point) const;

private:
    const std::shared_ptr<const environment::ITimeProvider> timeProvider_;
    const std::shared_ptr<const statistics::TimeSeriesBuilderFactory> builderFactory_;
    const std::shared_ptr<const statistics::PointFactory> pointFactory_;
};

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
