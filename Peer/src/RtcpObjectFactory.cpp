#include "Peer/RtcpObjectFactory.h"

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Environment/ITimeProvider.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Common/Logging/Logger.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/OS/Event/IApplicationStatusChangeNotifier.h"
#include "Common/Statistics/PointFactory.h"
#include "Common/Statistics/TimeSeriesBuilderFactory.h"
#include "Common/Threading/FutureFactory.h"
#include "Peer/CommonObjectFactory.h"
#include "Peer/PipelineObjectFactory.h"
#include "Peer/RtpObjectFactory.h"
#include "Protocol/Rtcp/BitRateControllerFactory.h"
#include "Protocol/Rtcp/BitRateLimitationMonitorFactory.h"
#include "Protocol/Rtcp/RtcpDestinationPipelineHeadInitializationFactory.h"
#include "Protocol/Rtcp/SenderReportPipelineFactory.h"
#include "Protocol/Rtp/IDtlsContextRetrieverFactory.h"
#include "Protocol/Rtp/StreamStartingMessageHandlersFactory.h"

namespace tavrin {
namespace peer {

RtcpObjectFactory::RtcpObjectFactory(const StandIns& standIns)
    : bitRateControllerFactory_(standIns.bitRateControllerFactory),
      bitRateLimitationMonitorFactory_(standIns.bitRateLimitationMonitorFactory),
      senderReportPipelineFactory_(standIns.senderReportPipelineFactory),
      logger_(std::make_shared<logging::Logger>("RTCP", boost::none, false)) {}

void RtcpObjectFactory::Initialize(const CommonObjectFactory& commonObjectFactory,
                                   const PipelineObjectFactory& pipelineObjectFactory,
                                   const RtpObjectFactory& rtpObjectFactory) {
    Initialize(commonObjectFactory, rtpObjectFactory);
    // The sender reports of the streams this process converts, over the sent streams' statistics.
    if (!senderReportPipelineFactory_) {
        senderReportPipelineFactory_ = protocol::rtcp::SenderReportPipelineFactory::Create(
            std::const_pointer_cast<memory::BufferFactory>(commonObjectFactory.bufferFactory_),
            pipelineObjectFactory.payloadPipelineFactory_, pipelineObjectFactory.controlPacketFactory_,
            rtpObjectFactory.rtpSubscriptionStatisticsManager_, commonObjectFactory.disposableFactory_,
            commonObjectFactory.timeProvider_, logger_);
    }
}

void RtcpObjectFactory::Initialize(const CommonObjectFactory& commonObjectFactory,
                                   const RtpObjectFactory& rtpObjectFactory) {
    const CommonObjectFactory& common = commonObjectFactory;
    const auto bufferFactory = std::const_pointer_cast<memory::BufferFactory>(common.bufferFactory_);
    // Bit-rate control of the streams this process converts.
    if (!bitRateControllerFactory_) {
        bitRateControllerFactory_ = std::make_shared<protocol::rtcp::BitRateControllerFactory>(
            common.timeProvider_, common.disposableFactory_, common.eventHandlerFactory_,
            common.applicationStatusChangeNotifier_);
    }
    if (!bitRateLimitationMonitorFactory_) {
        bitRateLimitationMonitorFactory_ =
            std::make_shared<protocol::rtcp::BitRateLimitationMonitorFactory>(common.eventHandlerFactory_);
    }
    rtcpOriginStatisticsManager_ = std::make_shared<RtcpOriginStatisticsManager>();
    rtcpSubscriptionStatisticsManager_ = std::make_shared<RtcpSubscriptionStatisticsManager>();

    protocol::rtcp::RtcpPipelineHeadFactory::Services heads;
    heads.bufferFactory = bufferFactory;
    heads.timeProvider = common.timeProvider_;
    heads.futureFactory = common.futureFactory_;
    heads.disposableFactory = common.disposableFactory_;
    heads.eventHandlerFactory = common.eventHandlerFactory_;
    heads.applicationStatusChangeNotifier = common.applicationStatusChangeNotifier_;
    heads.pointFactory = common.pointFactory_;
    heads.timeSeriesBuilderFactory = common.timeSeriesBuilderFactory_;
    heads.rtpOriginStatistics = rtpObjectFactory.rtpOriginStatisticsManager_;
    heads.rtpSubscriptionStatistics = rtpObjectFactory.rtpSubscriptionStatisticsManager_;
    heads.rtcpOriginStatistics = rtcpOriginStatisticsManager_;
    heads.rtcpSubscriptionStatistics = rtcpSubscriptionStatisticsManager_;
    heads.logger = logger_;
    heads.bitRateControllerFactory = bitRateControllerFactory_;
    rtcpPipelineHeadFactory_ = protocol::rtcp::RtcpPipelineHeadFactory::Create(heads);

    rtcpDestinationPipelineHeadInitializationFactory_ =
        protocol::rtcp::RtcpDestinationPipelineHeadInitializationFactory::Create(
            protocol::rtcp::RtcpDestinationPipelineHeadInitializationFactory::Services{
                bufferFactory, common.timeProvider_, rtpObjectFactory.dtlsContextRetrieverFactory_, logger_});

    protocol::rtp::ConnectionMessageHandlersFactory::Services handlers;
    handlers.bufferFactory = bufferFactory;
    handlers.timeProvider = common.timeProvider_;
    handlers.futureFactory = common.futureFactory_;
    handlers.disposableFactory = common.disposableFactory_;
    handlers.eventHandlerFactory = common.eventHandlerFactory_;
    handlers.pointFactory = common.pointFactory_;
    handlers.dtlsContextRetrieverFactory = rtpObjectFactory.dtlsContextRetrieverFactory_;
    handlers.rtpOriginStatistics = rtpObjectFactory.rtpOriginStatisticsManager_;
    handlers.rtcpOriginStatistics = rtcpOriginStatisticsManager_;
    handlers.logger = common.logger_;
    handlers.rtcpSubscriptionStatistics = rtcpSubscriptionStatisticsManager_;
    connectionMessageHandlersFactory_ = protocol::rtp::ConnectionMessageHandlersFactory::Create(handlers);

    // The receive side of application tracks, which start their streams.
    streamStartingMessageHandlersFactory_ = protocol::rtp::StreamStartingMessageHandlersFactory::Create(
        {bufferFactory, common.timeProvider_, common.disposableFactory_, common.pointFactory_,
         rtpObjectFactory.dtlsContextRetrieverFactory_, rtpObjectFactory.rtpOriginStatisticsManager_,
         rtcpOriginStatisticsManager_, logger_});
}

std::shared_ptr<const protocol::rtcp::RtcpSourceFactory> RtcpObjectFactory::GetRtcpSourceFactory() const {
    return connectionMessageHandlersFactory_ ? connectionMessageHandlersFactory_->GetSharedRtcpProducts().sourceFactory
                                             : nullptr;
}

std::shared_ptr<const protocol::rtcp::RtcpDestinationFactory> RtcpObjectFactory::GetRtcpDestinationFactory() const {
    return rtcpPipelineHeadFactory_ ? rtcpPipelineHeadFactory_->GetSharedProducts().destinationFactory : nullptr;
}

std::shared_ptr<const protocol::rtcp::parsing::RtcpPacketBuilderFactory>
RtcpObjectFactory::GetRtcpPacketBuilderFactory() const {
    return rtcpPipelineHeadFactory_ ? rtcpPipelineHeadFactory_->GetSharedProducts().packetBuilderFactory : nullptr;
}

std::shared_ptr<const protocol::rtcp::RtcpMessageHandlerFactory> RtcpObjectFactory::GetRtcpMessageHandlerFactory()
    const {
    return connectionMessageHandlersFactory_
               ? connectionMessageHandlersFactory_->GetSharedRtcpProducts().messageHandlerFactory
               : nullptr;
}

std::shared_ptr<const protocol::rtcp::StreamStartingRtcpMessageHandlerFactory>
RtcpObjectFactory::GetStreamStartingRtcpMessageHandlerFactory() const {
    return streamStartingMessageHandlersFactory_
               ? streamStartingMessageHandlersFactory_->GetStreamStartingRtcpMessageHandlerFactory()
               : nullptr;
}

std::shared_ptr<const protocol::rtcp::RtcpMessageHandlerManagerFactory>
RtcpObjectFactory::GetRtcpMessageHandlerManagerFactory() const {
    return connectionMessageHandlersFactory_
               ? connectionMessageHandlersFactory_->GetSharedRtcpProducts().messageHandlerManagerFactory
               : nullptr;
}

std::shared_ptr<const protocol::rtcp::parsing::RtcpMessageBuilderFactory>
RtcpObjectFactory::GetRtcpMessageBuilderFactory() const {
    return rtcpPipelineHeadFactory_ ? rtcpPipelineHeadFactory_->GetSharedProducts().messageBuilderFactory : nullptr;
}

std::shared_ptr<const protocol::rtcp::RtcpMessageGeneratorFactory> RtcpObjectFactory::GetRtcpMessageGeneratorFactory()
    const {
    return rtcpPipelineHeadFactory_ ? rtcpPipelineHeadFactory_->GetSharedProducts().messageGeneratorFactory : nullptr;
}

std::shared_ptr<const protocol::rtcp::ReceiverReportGeneratorFactory>
RtcpObjectFactory::GetReceiverReportGeneratorFactory() const {
    return rtcpPipelineHeadFactory_ ? rtcpPipelineHeadFactory_->GetSharedProducts().receiverReportGeneratorFactory
                                    : nullptr;
}

std::shared_ptr<const protocol::rtcp::SenderReportResponderFactory> RtcpObjectFactory::GetSenderReportResponderFactory()
    const {
    return rtcpPipelineHeadFactory_ ? rtcpPipelineHeadFactory_->GetSharedProducts().senderReportResponderFactory
                                    : nullptr;
}

std::shared_ptr<const protocol::rtcp::RtcpMessageToPipelinePayloadConverter>
RtcpObjectFactory::GetRtcpMessageToPipelinePayloadConverter() const {
    return rtcpPipelineHeadFactory_ ? rtcpPipelineHeadFactory_->GetSharedProducts().messageToPipelinePayloadConverter
                                    : nullptr;
}

std::shared_ptr<const protocol::rtcp::PipelinePayloadToRtcpMessageConverter>
RtcpObjectFactory::GetPipelinePayloadToRtcpMessageConverter() const {
    return rtcpPipelineHeadFactory_ ? rtcpPipelineHeadFactory_->GetSharedProducts().pipelinePayloadToMessageConverter
                                    : nullptr;
}

}  // namespace peer
}  // namespace tavrin
