#pragma once

#include "Common/Logging/Logger.h"
#include "Protocol/Rtcp/ISenderReportResponder.h"
#include "Protocol/Rtcp/LastTemporaryMaximumMediaStreamBitRateRequestPacket.h"
#include "Protocol/Rtcp/Parsing/RtcpSenderSsrc.h"
#include "Protocol/Rtp/RtpStatisticsKeyLookup.h"

#include <memory>

namespace tavrin {
namespace webrtc {
namespace master {

// Makes the responder that answers a master section's sender reports with receiver reports.
class ISenderReportResponderFactory {
public:
    virtual ~ISenderReportResponderFactory() = default;
    virtual std::shared_ptr<protocol::rtcp::ISenderReportResponder> CreateSenderReportResponder(
        const protocol::rtcp::parsing::RtcpSenderSsrc& senderSsrc,
        const std::shared_ptr<const protocol::rtp::RtpStatisticsKeyLookup>& lookup,
        const std::shared_ptr<protocol::rtcp::LastTemporaryMaximumMediaStreamBitRateRequestPacket>& lastRequest,
        const std::shared_ptr<logging::Logger>& logger) const = 0;
};

}  // namespace master
}  // namespace webrtc
}  // namespace tavrin
