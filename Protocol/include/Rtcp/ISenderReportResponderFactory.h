#pragma once

#include "Common/Environment/ITimeProvider.h"
#include "Common/Logging/Logger.h"
#include "Common/Memory/BufferFactory.h"
#include "Protocol/Rtcp/ISenderReportResponder.h"
#include "Protocol/Rtcp/LastTemporaryMaximumMediaStreamBitRateRequestPacket.h"
#include "Protocol/Rtcp/Parsing/RtcpSenderSsrc.h"
#include "Protocol/Rtcp/RtcpStatisticsManager.h"
#include "Protocol/Rtp/RtpOriginStatisticsLookupKey.h"
#include "Protocol/Rtp/RtpStatisticsKeyLookup.h"
#include "Protocol/Rtp/RtpStatisticsManager.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace rtcp {

// Makes the responder that answers the sender reports of one received stream with a receiver report
// about its sender, then the last TMMBR waiting for that SSRC. Immutable; any thread.
class ISenderReportResponderFactory {
public:
    using RtpStatistics =
        rtp::RtpStatisticsManager<rtp::RtpOriginStatisticsLookupKey, rtp::RtpOriginStatisticsLookupKeyHash>;
    using RtcpStatistics =
        RtcpStatisticsManager<rtp::RtpOriginStatisticsLookupKey, rtp::RtpOriginStatisticsLookupKeyHash>;

    struct Services {
        std::shared_ptr<memory::BufferFactory> bufferFactory;
        std::shared_ptr<environment::ITimeProvider> timeProvider;
        // The received streams' statistics the receiver reports are made of.
        std::shared_ptr<RtpStatistics> rtpStatistics;
        std::shared_ptr<RtcpStatistics> rtcpStatistics;
        // Names the products' loggers.
        std::shared_ptr<logging::Logger> logger;
    };

    // For callers outside this module. Throws std::invalid_argument when a service is missing.
    static std::shared_ptr<const ISenderReportResponderFactory> Create(const Services& services);

    virtual ~ISenderReportResponderFactory() = default;

    virtual std::shared_ptr<ISenderReportResponder> CreateSenderReportResponder(
        const parsing::RtcpSenderSsrc& senderSsrc, const std::shared_ptr<const rtp::RtpStatisticsKeyLookup>& keyLookup,
        const std::shared_ptr<LastTemporaryMaximumMediaStreamBitRateRequestPacket>& lastTmmbr,
        const std::shared_ptr<logging::Logger>& logger) const = 0;
};

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
