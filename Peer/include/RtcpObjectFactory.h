#pragma once

#include "Protocol/Rtcp/RtcpPipelineHeadFactory.h"
#include "Protocol/Rtp/ConnectionMessageHandlersFactory.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace rtcp {
class BitRateLimitationMonitorFactory;
class IBitRateControllerFactory;
class RtcpDestinationPipelineHeadInitializationFactory;
class SenderReportPipelineFactory;
}  // namespace rtcp
}  // namespace protocol
namespace peer {

class CommonObjectFactory;
class RtpObjectFactory;

// The shared RTCP services, one set per SDK context: the media object factory reads the bit-rate and
// sender-report members, the WebRTC object factory the others. Initialize makes those not set before.
class RtcpObjectFactory {
public:
    using RtcpOriginStatisticsManager = protocol::rtcp::RtcpPipelineHeadFactory::RtcpOriginStatisticsManager;
    using RtcpSubscriptionStatisticsManager =
        protocol::rtcp::RtcpPipelineHeadFactory::RtcpSubscriptionStatisticsManager;

    // The statistics of the peers' reports, the RTCP heads of sent streams and the message handlers of
    // peer connections; needs the RTP object factory initialised.
    void Initialize(const CommonObjectFactory& commonObjectFactory, const RtpObjectFactory& rtpObjectFactory);

    std::shared_ptr<protocol::rtcp::IBitRateControllerFactory> bitRateControllerFactory_;
    std::shared_ptr<protocol::rtcp::BitRateLimitationMonitorFactory> bitRateLimitationMonitorFactory_;
    std::shared_ptr<protocol::rtcp::SenderReportPipelineFactory> senderReportPipelineFactory_;

    std::shared_ptr<RtcpOriginStatisticsManager> rtcpOriginStatisticsManager_;
    std::shared_ptr<RtcpSubscriptionStatisticsManager> rtcpSubscriptionStatisticsManager_;
    std::shared_ptr<const protocol::rtcp::RtcpPipelineHeadFactory> rtcpPipelineHeadFactory_;
    std::shared_ptr<const protocol::rtcp::RtcpDestinationPipelineHeadInitializationFactory>
        rtcpDestinationPipelineHeadInitializationFactory_;
    std::shared_ptr<const protocol::rtp::ConnectionMessageHandlersFactory> connectionMessageHandlersFactory_;
};

}  // namespace peer
}  // namespace tavrin
