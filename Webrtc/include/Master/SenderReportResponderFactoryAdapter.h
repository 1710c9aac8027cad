#pragma once

#include "Protocol/Rtcp/ISenderReportResponderFactory.h"
#include "Webrtc/Master/ISenderReportResponderFactory.h"

#include <memory>

namespace tavrin {
namespace webrtc {
namespace master {

// The router's sender-report responders over the protocol module's.
class SenderReportResponderFactoryAdapter final : public ISenderReportResponderFactory {
public:
    explicit SenderReportResponderFactoryAdapter(
        std::shared_ptr<const protocol::rtcp::ISenderReportResponderFactory> factory);

    std::shared_ptr<protocol::rtcp::ISenderReportResponder> CreateSenderReportResponder(
        const protocol::rtcp::parsing::RtcpSenderSsrc& senderSsrc,
        const std::shared_ptr<const protocol::rtp::RtpStatisticsKeyLookup>& lookup,
        const std::shared_ptr<protocol::rtcp::LastTemporaryMaximumMediaStreamBitRateRequestPacket>& lastRequest,
        const std::shared_ptr<logging::Logger>& logger) const override;

private:
    const std::shared_ptr<const protocol::rtcp::ISenderReportResponderFactory> factory_;
};

}  // namespace master
}  // namespace webrtc
}  // namespace tavrin
