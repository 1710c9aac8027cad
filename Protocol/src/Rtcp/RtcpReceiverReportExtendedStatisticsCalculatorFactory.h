#pragma once

#include "BitRate/BandwidthCalculator.h"
#include "Common/Environment/ITimeProvider.h"
#include "Common/Logging/Logger.h"
#include "Common/Time/INtpTimeStampConverter.h"
#include "Protocol/Rtcp/IRtcpMessageHandlerServices.h"
#include "Protocol/Rtp/Parsing/RtpSsrc.h"
#include "Rtcp/RtcpReceiverReportExtendedStatisticsCalculator.h"

#include <boost/optional.hpp>

#include <cstdint>
#include <memory>

namespace tavrin {
namespace protocol {
namespace rtcp {

// Makes the receiver-report calculator of one sent SSRC, with its own loss-rate and round-trip-time
// moving averages (outliers beyond 3 standard deviations, growing by 1.2 each, compressed by the
// power 0.25 once 5 samples followed the first; smoothing 0.25 per 1 s interval). Immutable.
class RtcpReceiverReportExtendedStatisticsCalculatorFactory final
    : public IRtcpReceiverReportExtendedStatisticsCalculatorFactory {
public:
    // The bit rate a receiver's available bandwidth keeps in reserve.
    static constexpr uint32_t kReservedBitRate = 60000;

    explicit RtcpReceiverReportExtendedStatisticsCalculatorFactory(
        std::shared_ptr<const environment::ITimeProvider> timeProvider);

    // An empty SSRC is taken from the first block. The converter may be empty (no round-trip times).
    std::shared_ptr<RtcpReceiverReportExtendedStatisticsCalculator>
    CreateRtcpReceiverReportExtendedStatisticsCalculator(
        const boost::optional<rtp::parsing::RtpSsrc>& mediaSsrc,
        const std::shared_ptr<const bitrate::IBandwidthCalculator>& bandwidthCalculator,
        const std::shared_ptr<const time::INtpTimeStampConverter>& ntpTimeStampConverter, uint32_t clockRate,
        bool jitterInMilliseconds, const std::shared_ptr<logging::Logger>& logger) const;

    // With a bandwidth calculator over kReservedBitRate and the utilisation.
    std::shared_ptr<IRtcpReceiverReportExtendedStatisticsCalculator> CreateCalculator(
        const rtp::parsing::RtpSsrc& ssrc, uint32_t clockRate, uint64_t targetBandwidthUtilizationPercentage,
        const std::shared_ptr<const time::INtpTimeStampConverter>& ntpTimeStampConverter, bool jitterInMilliseconds,
        const std::shared_ptr<logging::Logger>& logger) const override;

private:
    const std::shared_ptr<const environment::ITimeProvider> timeProvider_;
};

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
