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
namespace parsing {
class RtcpMessageBuilderFactory;
class RtcpPacketBuilderFactory;
}  // namespace parsing
class BitRateLimitationMonitorFactory;
class IBitRateControllerFactory;
class PipelinePayloadToRtcpMessageConverter;
class ReceiverReportGeneratorFactory;
class RtcpDestinationFactory;
class RtcpDestinationPipelineHeadInitializationFactory;
class RtcpMessageGeneratorFactory;
class RtcpMessageHandlerFactory;
class RtcpMessageHandlerManagerFactory;
class RtcpMessageToPipelinePayloadConverter;
class RtcpSourceFactory;
class SenderReportPipelineFactory;
class SenderReportResponderFactory;
class StreamStartingRtcpMessageHandlerFactory;
}  // namespace rtcp
namespace rtp {
class StreamStartingMessageHandlersFactory;
}  // namespace rtp
}  // namespace protocol
namespace peer {

class CommonObjectFactory;
class PipelineObjectFactory;
class RtpObjectFactory;

// The shared RTCP services, one set per SDK context: the media object factory reads the bit-rate and
// sender-report products, the WebRTC object factory the others, each through its getter. Initialize
// makes the products; from then on they are only read.
//
// The sources, destinations, message handlers, report generators and converters of RTCP are made
// by the protocol module behind its composites (the pipeline head factory, the head initialization
// factory, the connection message handlers factory and the stream-starting handlers factory), which
// build each connection's pieces from one shared set of them; the getters of those products return
// the composites' shared instances.
class RtcpObjectFactory {
public:
    using RtcpOriginStatisticsManager = protocol::rtcp::RtcpPipelineHeadFactory::RtcpOriginStatisticsManager;
    using RtcpSubscriptionStatisticsManager =
        protocol::rtcp::RtcpPipelineHeadFactory::RtcpSubscriptionStatisticsManager;

    // Products made elsewhere, which Initialize keeps in place of its own: a test tells the objects
    // it hands on apart this way.
    struct StandIns {
        std::shared_ptr<protocol::rtcp::IBitRateControllerFactory> bitRateControllerFactory;
        std::shared_ptr<protocol::rtcp::BitRateLimitationMonitorFactory> bitRateLimitationMonitorFactory;
        std::shared_ptr<protocol::rtcp::SenderReportPipelineFactory> senderReportPipelineFactory;
    };

    // Makes the "RTCP" logger; every other product is empty until Initialize.
    explicit RtcpObjectFactory(const StandIns& standIns = {});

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

    const std::shared_ptr<const protocol::rtp::StreamStartingMessageHandlersFactory>&
    GetStreamStartingMessageHandlersFactory() const {
        return streamStartingMessageHandlersFactory_;
    }

    // The products the composites share; empty before Initialize.
    std::shared_ptr<const protocol::rtcp::RtcpSourceFactory> GetRtcpSourceFactory() const;
    // The one destination factory of every RTCP head; each head's pipelines count under that head's leg.
    std::shared_ptr<const protocol::rtcp::RtcpDestinationFactory> GetRtcpDestinationFactory() const;
    std::shared_ptr<const protocol::rtcp::parsing::RtcpPacketBuilderFactory> GetRtcpPacketBuilderFactory() const;
    std::shared_ptr<const protocol::rtcp::RtcpMessageHandlerFactory> GetRtcpMessageHandlerFactory() const;
    std::shared_ptr<const protocol::rtcp::StreamStartingRtcpMessageHandlerFactory>
    GetStreamStartingRtcpMessageHandlerFactory() const;
    std::shared_ptr<const protocol::rtcp::RtcpMessageHandlerManagerFactory> GetRtcpMessageHandlerManagerFactory() const;
    std::shared_ptr<const protocol::rtcp::parsing::RtcpMessageBuilderFactory> GetRtcpMessageBuilderFactory() const;
    std::shared_ptr<const protocol::rtcp::RtcpMessageGeneratorFactory> GetRtcpMessageGeneratorFactory() const;
    std::shared_ptr<const protocol::rtcp::ReceiverReportGeneratorFactory> GetReceiverReportGeneratorFactory() const;
    std::shared_ptr<const protocol::rtcp::SenderReportResponderFactory> GetSenderReportResponderFactory() const;
    std::shared_ptr<const protocol::rtcp::RtcpMessageToPipelinePayloadConverter>
    GetRtcpMessageToPipelinePayloadConverter() const;
    std::shared_ptr<const protocol::rtcp::PipelinePayloadToRtcpMessageConverter>
    GetPipelinePayloadToRtcpMessageConverter() const;

private:
    std::shared_ptr<protocol::rtcp::IBitRateControllerFactory> bitRateControllerFactory_;
    std::shared_ptr<protocol::rtcp::BitRateLimitationMonitorFactory> bitRateLimitationMonitorFactory_;
    std::shared_ptr<protocol::rtcp::SenderReportPipelineFactory> senderReportPipelineFactory_;

    std::shared_ptr<RtcpOriginStatisticsManager> rtcpOriginStatisticsManager_;
    std::shared_ptr<RtcpSubscriptionStatisticsManager> rtcpSubscriptionStatisticsManager_;
    std::shared_ptr<const protocol::rtcp::RtcpPipelineHeadFactory> rtcpPipelineHeadFactory_;
    std::shared_ptr<const protocol::rtcp::RtcpDestinationPipelineHeadInitializationFactory>
        rtcpDestinationPipelineHeadInitializationFactory_;
    std::shared_ptr<const protocol::rtp::ConnectionMessageHandlersFactory> connectionMessageHandlersFactory_;
    std::shared_ptr<const protocol::rtp::StreamStartingMessageHandlersFactory> streamStartingMessageHandlersFactory_;

    const std::shared_ptr<logging::Logger> logger_;
};

}  // namespace peer
}  // namespace tavrin
