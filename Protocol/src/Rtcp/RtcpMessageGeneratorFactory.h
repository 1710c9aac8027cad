#pragma once

#include "Common/Environment/ITimeProvider.h"
#include "Common/Logging/Logger.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Statistics/PointFactory.h"
#include "Common/Statistics/TimeSeriesBuilderFactory.h"
#include "Common/Time/INtpTimeStampConverter.h"
#include "Protocol/Rtcp/IRtcpMessageGeneratorFactory.h"
#include "Protocol/Rtp/Parsing/RtpSsrc.h"
#include "Protocol/Rtp/RtpStatistics.h"
#include "Protocol/Rtp/StatisticsType.h"
#include "Protocol/Sdp/SdpMedia.h"
#include "Rtcp/Parsing/RtcpMessageBuilderFactory.h"
#include "Rtcp/RtcpMessageGenerator.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace rtcp {

// One RTCP message generator per media section of a subscriber's connection, from the local and the
// remote section. Immutable; any thread.
class RtcpMessageGeneratorFactory final : public IRtcpMessageGeneratorFactory {
public:
    RtcpMessageGeneratorFactory(const std::shared_ptr<const parsing::RtcpMessageBuilderFactory>& messageBuilderFactory,
                                const std::shared_ptr<memory::BufferFactory>& bufferFactory,
                                const std::shared_ptr<environment::ITimeProvider>& timeProvider,
                                const std::shared_ptr<const statistics::PointFactory>& pointFactory,
                                const std::shared_ptr<logging::Logger>& logger);

    // Sender reports copied from the incoming ones; no NTP time stamps recorded. Without a local cname
    // the generator makes goodbyes only.
    std::shared_ptr<IRtcpMessageGenerator> CreateRtcpMessageGenerator(
        const std::shared_ptr<sdp::SdpMedia>& localMedia, const std::shared_ptr<sdp::SdpMedia>& remoteMedia,
        const std::shared_ptr<logging::Logger>& logger) const override;

    // Sender reports with the packet and octet counts of the statistics of the stream sent; each NTP
    // time stamp sent is recorded in the converter; the bit-rate notifications of the SSRC are also
    // recorded in its series (when the factory has a point factory and builders are given).
    std::shared_ptr<RtcpMessageGenerator> CreateRtcpMessageGenerator(
        const std::shared_ptr<sdp::SdpMedia>& localMedia, const std::shared_ptr<sdp::SdpMedia>& remoteMedia,
        const std::shared_ptr<rtp::RtpStatistics>& statistics, const rtp::parsing::RtpSsrc& ssrc,
        const rtp::StatisticsType& type, const std::shared_ptr<const statistics::TimeSeriesBuilderFactory>& builders,
        const std::shared_ptr<time::INtpTimeStampConverter>& ntpTimeStampConverter,
        const std::shared_ptr<logging::Logger>& logger) const;

private:
    // With statistics, the SSRC, its type and the builders name the series of the notifications.
    struct StatisticsOfStream {
        std::shared_ptr<rtp::RtpStatistics> statistics;
        rtp::parsing::RtpSsrc ssrc;
        rtp::StatisticsType type;
        std::shared_ptr<const statistics::TimeSeriesBuilderFactory> builders;
    };

    std::shared_ptr<RtcpMessageGenerator> Create(const std::shared_ptr<sdp::SdpMedia>& localMedia,
                                                 const std::shared_ptr<sdp::SdpMedia>& remoteMedia,
                                                 const StatisticsOfStream* statistics,
                                                 const std::shared_ptr<time::INtpTimeStampConverter>& converter,
                                                 const std::shared_ptr<logging::Logger>& logger) const;

    const std::shared_ptr<const parsing::RtcpMessageBuilderFactory> messageBuilderFactory_;
    const std::shared_ptr<memory::BufferFactory> bufferFactory_;
    const std::shared_ptr<environment::ITimeProvider> timeProvider_;
    const std::shared_ptr<const statistics::PointFactory> pointFactory_;
    const std::shared_ptr<logging::Logger> logger_;
};

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
