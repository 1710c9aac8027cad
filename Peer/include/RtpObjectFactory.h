#pragma once

#include "Protocol/Rtp/ConnectionMessageHandlersFactory.h"
#include "Protocol/Rtp/RtpSendPipelineFactory.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace rtp {
class ConnectionOrientedSocketReaderWriterFactory;
class IDtlsContextRetrieverFactory;
class RtpMessageFactory;
namespace fec {
class FecEncodingStrategyFactory;
class FecMessageFactory;
class FecMessageReader;
class FecPayloadGenerator;
}  // namespace fec
namespace parsing {
class ExtendedPayloadBuilderFactory;
class RtpHeaderExtensionBuilderFactory;
class RtpHeaderReaderFactory;
class RtpHeaderWriterFactory;
}  // namespace parsing
}  // namespace rtp
}  // namespace protocol
namespace peer {

class CommonObjectFactory;
class PipelineObjectFactory;

// The shared RTP services, one set per SDK context; the media object factory reads the codec members
// (filled by hand so far), the WebRTC object factory those that Initialize makes.
class RtpObjectFactory {
public:
    using RtpOriginStatisticsManager = protocol::rtp::ConnectionMessageHandlersFactory::RtpOriginStatisticsManager;
    using RtpSubscriptionStatisticsManager = protocol::rtp::RtpSendPipelineFactory::StatisticsManager;

    // The statistics of received and sent streams, the key sources and the send pipelines of peer
    // connections.
    void Initialize(const CommonObjectFactory& commonObjectFactory, const PipelineObjectFactory& pipelineObjectFactory);

    std::shared_ptr<protocol::rtp::parsing::RtpHeaderReaderFactory> rtpHeaderReaderFactory_;
    std::shared_ptr<protocol::rtp::parsing::RtpHeaderWriterFactory> rtpHeaderWriterFactory_;
    std::shared_ptr<protocol::rtp::fec::FecMessageReader> fecMessageReader_;
    std::shared_ptr<protocol::rtp::fec::FecMessageFactory> fecMessageFactory_;
    std::shared_ptr<protocol::rtp::fec::FecPayloadGenerator> fecPayloadGenerator_;
    std::shared_ptr<protocol::rtp::fec::FecEncodingStrategyFactory> fecEncodingStrategyFactory_;
    std::shared_ptr<protocol::rtp::parsing::ExtendedPayloadBuilderFactory> extendedPayloadBuilderFactory_;
    std::shared_ptr<protocol::rtp::parsing::RtpHeaderExtensionBuilderFactory> rtpHeaderExtensionBuilderFactory_;
    std::shared_ptr<protocol::rtp::RtpMessageFactory> rtpMessageFactory_;

    std::shared_ptr<RtpOriginStatisticsManager> rtpOriginStatisticsManager_;
    std::shared_ptr<RtpSubscriptionStatisticsManager> rtpSubscriptionStatisticsManager_;
    std::shared_ptr<protocol::rtp::IDtlsContextRetrieverFactory> dtlsContextRetrieverFactory_;
    std::shared_ptr<const protocol::rtp::ConnectionOrientedSocketReaderWriterFactory>
        connectionOrientedSocketReaderWriterFactory_;
    std::shared_ptr<const protocol::rtp::RtpSendPipelineFactory> rtpSendPipelineFactory_;
};

}  // namespace peer
}  // namespace tavrin
