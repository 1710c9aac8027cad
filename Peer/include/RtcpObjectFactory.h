#pragma once

#include "Protocol/Rtcp/RtcpPipelineHeadFactory.h"
#include "Protocol/Rtp/ConnectionMessageHandlersFactory.h"

#include <memory>

namespace tavrin {
namespace logging {
class Logger;
}  // namespace logging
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
class PipelineObjectFactory;
class RtpObjectFactory;

// The shared RTCP services, one set per SDK context: the media object factory reads the bit-rate and
// sender-report products, the WebRTC object factory the others, each through its getter. Initialize
// makes the products not set before (tests fill some by hand); from then on they are only read.
//
// The sources, destinations, message handlers, report generators and converters of RTCP are not
// products of their own here: the protocol module builds them behind its three composites (the
// pipeline head factory, the head initialization factory and the connection message handlers
// factory), which share one set of them.
class RtcpObjectFactory {
public:
    using RtcpOriginStatisticsManager = protocol::rtcp::RtcpPipelineHeadFactory::RtcpOriginStatisticsManager;
    using RtcpSubscriptionStatisticsManager =
        protocol::rtcp::RtcpPipelineHeadFactory::RtcpSubscriptionStatisticsManager;

    // Makes the "RTCP" logger; every other product is empty until Initialize.
    RtcpObjectFactory();

    // The statistics of the peers' reports, the RTCP heads of sent streams, the message handlers of
    // peer connections and the sender-report pipelines of converted streams; needs the RTP object
    // factory initialised.
    void Initialize(const CommonObjectFactory& commonObjectFactory, const PipelineObjectFactory& pipelineObjectFactory,
                    const RtpObjectFactory& rtpObjectFactory);
    // The same without the sender-report pipelines, for users that convert no streams.
    void Initialize(const CommonObjectFactory& commonObjectFactory, const RtpObjectFactory& rtpObjectFactory);

    const std::shared_ptr<logging::Logger>& GetLogger() const { return logger_; }
    const std::shared_ptr<protocol::rtcp::IBitRateControllerFactory>& GetBitRateControllerFactory() const {
        return bitRateControllerFactory_;
    }
    const std::shared_ptr<protocol::rtcp::BitRateLimitationMonitorFactory>& GetBitRateLimitationMonitorFactory() const {
        return bitRateLimitationMonitorFactory_;
    }
    const std::shared_ptr<protocol::rtcp::SenderReportPipelineFactory>& GetSenderReportPipelineFactory() const {
        return senderReportPipelineFactory_;
    }
    const std::shared_ptr<RtcpOriginStatisticsManager>& GetRtcpOriginStatisticsManager() const {
        return rtcpOriginStatisticsManager_;
    }
    const std::shared_ptr<RtcpSubscriptionStatisticsManager>& GetRtcpSubscriptionStatisticsManager() const {
        return rtcpSubscriptionStatisticsManager_;
    }
    const std::shared_ptr<const protocol::rtcp::RtcpPipelineHeadFactory>& GetRtcpPipelineHeadFactory() const {
        return rtcpPipelineHeadFactory_;
    }
    const std::shared_ptr<const protocol::rtcp::RtcpDestinationPipelineHeadInitializationFactory>&
    GetRtcpDestinationPipelineHeadInitializationFactory() const {
        return rtcpDestinationPipelineHeadInitializationFactory_;
    }
    const std::shared_ptr<const protocol::rtp::ConnectionMessageHandlersFactory>& GetConnectionMessageHandlersFactory()
        const {
        return connectionMessageHandlersFactory_;
    }

    // Public so that tests can stand in for single products; read them through the getters.
    std::shared_ptr<protocol::rtcp::IBitRateControllerFactory> bitRateControllerFactory_;
    std::shared_ptr<protocol::rtcp::BitRateLimitationMonitorFactory> bitRateLimitationMonitorFactory_;
    std::shared_ptr<protocol::rtcp::SenderReportPipelineFactory> senderReportPipelineFactory_;

    std::shared_ptr<RtcpOriginStatisticsManager> rtcpOriginStatisticsManager_;
    std::shared_ptr<RtcpSubscriptionStatisticsManager> rtcpSubscriptionStatisticsManager_;
    std::shared_ptr<const protocol::rtcp::RtcpPipelineHeadFactory> rtcpPipelineHeadFactory_;
    std::shared_ptr<const protocol::rtcp::RtcpDestinationPipelineHeadInitializationFactory>
        rtcpDestinationPipelineHeadInitializationFactory_;
    std::shared_ptr<const protocol::rtp::ConnectionMessageHandlersFactory> connectionMessageHandlersFactory_;

private:
    const std::shared_ptr<logging::Logger> logger_;
};

}  // namespace peer
}  // namespace tavrin
