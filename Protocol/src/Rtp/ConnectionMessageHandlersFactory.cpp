/*
 * Builds the RTP and RTCP receive-side factories once for a set of services, then uses them to
 * assemble a ConnectionMessageHandlers for each connection. Create checks the services and returns
 * the concrete factory, whose constructor wires the long-lived parts together.
 * CreateConnectionMessageHandlers later combines those parts with the connection's own STUN
 * collection, DTLS manager, timers and logger. The RTCP source, handler and manager factories are
 * also lent out through GetSharedRtcpProducts, so that other users work with the same instances as
 * the connections made here.
 */
#include "Protocol/Rtp/ConnectionMessageHandlersFactory.h"

#include "Pipeline/PayloadFactory.h"
#include "Pipeline/PayloadPipelineFactory2.h"
#include "Rtcp/Parsing/RtcpMessageReaderFactory.h"
#include "Rtcp/PipelinePayloadToRtcpMessageConverter.h"
#include "Rtcp/RtcpAuthenticationTagCalculatorFactory.h"
#include "Rtcp/RtcpBufferToPipelinePayloadConverter.h"
#include "Rtcp/RtcpMessageHandlerFactory.h"
#include "Rtcp/RtcpMessageHandlerManagerFactory.h"
#include "Rtcp/RtcpMessageToPipelinePayloadConverter.h"
#include "Rtcp/RtcpSourceFactory.h"
#include "Rtcp/RtcpStatisticsUpdaterFactory.h"
#include "Rtp/ConnectionMessageHandlers.h"
#include "Rtp/Parsing/RtpHeaderReader.h"
#include "Rtp/Parsing/RtpMessageReaderFactory.h"
#include "Rtp/ReceiveRoadParts.h"
#include "Rtp/RtpKeyDerivationCalculatorFactory.h"
#include "Rtp/RtpKeychainFactory.h"
#include "Rtp/RtpMessageHandlerFactory.h"
#include "Rtp/RtpMessageHandlerManagerFactory.h"
#include "Rtp/RtpMessageToPipelinePayloadConverter.h"
#include "Rtp/RtpPayloadCryptographerFactory.h"
#include "Rtp/RtpStreamSourceFactory.h"

#include <stdexcept>
#include <utility>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace {

// The fields are const and set in the constructor, so making a connection reassigns nothing here;
// what belongs to one connection travels in the Parts instead.
class Factory final : public ConnectionMessageHandlersFactory {
public:
    // The initialisers follow the declaration order of the fields, which is the order C++ runs
    // them in. rtcpReaders_ must exist before the RTCP source factory and buffer converter are
    // made from it, rtcpSources_ before rtcpHandlers_, and the three RTCP factories before
    // sharedRtcpProducts_ takes their pointers. Reordering the fields would read members that are
    // not yet constructed.
    explicit Factory(const Services& services)
        : services_(services),
          rtcpReaders_(services.bufferFactory),
          rtpHandlers_(ReceiveRoadParts::CreateRtpBufferConverter(services.bufferFactory, services.timeProvider),
                       ReceiveRoadParts::CreateRtpStreamSourceFactory(services.bufferFactory, services.timeProvider,
                                                                      services.rtpOriginStatistics, services.logger),
                       services.bufferFactory, services.disposableFactory, services.eventHandlerFactory,
                       services.logger),
          rtpManagers_(services.eventHandlerFactory),
          rtcpSources_(ReceiveRoadParts::CreateRtcpSourceFactory(rtcpReaders_, services.bufferFactory,
                                                                 services.timeProvider, services.logger)),
          rtcpHandlers_(std::make_shared<const rtcp::RtcpMessageHandlerFactory>(
              ReceiveRoadParts::CreateRtcpBufferConverter(rtcpReaders_, services.bufferFactory, services.timeProvider),
              services.dtlsContextRetrieverFactory, rtcpSources_,
              std::make_shared<rtcp::RtcpStatisticsUpdaterFactory>(services.pointFactory,
                                                                   services.rtcpOriginStatistics),
              services.disposableFactory, services.rtcpSubscriptionStatistics)),
          rtcpManagers_(std::make_shared<const rtcp::RtcpMessageHandlerManagerFactory>(services.eventHandlerFactory)),
          sharedRtcpProducts_{rtcpSources_, rtcpHandlers_, rtcpManagers_} {}

    std::shared_ptr<IConnectionMessageHandlers> CreateConnectionMessageHandlers(
        const std::shared_ptr<stun::StunConnectionCollection>& stunConnectionCollection,
        const std::shared_ptr<dtls::IDtlsContextManager>& dtlsContextManager,
        const std::shared_ptr<network::ITimerFactory>& timerFactory,
        const std::shared_ptr<const statistics::TimeSeriesBuilderFactory>& timeSeriesBuilderFactory,
        const std::shared_ptr<logging::Logger>& logger) const override {
        ConnectionMessageHandlers::Parts parts;
        parts.stunConnectionCollection = stunConnectionCollection;
        parts.dtlsContextManager = dtlsContextManager;
        // Comes first because the RTP manager and the RTCP handler below are both given this
        // handler; if it were made after them, they would receive a null pointer.
        parts.rtpMessageHandler = rtpHandlers_.CreateRtpMessageHandler(timerFactory, {}, logger);
        parts.rtpMessageHandlerManager = rtpManagers_.CreateRtpMessageHandlerManager(
            stunConnectionCollection, dtlsContextManager, parts.rtpMessageHandler, logger);
        // The RTCP side learns the SSRCs of the streams from the RTP side's first valid packets.
        parts.rtcpMessageHandler = rtcpHandlers_->CreateRtcpMessageHandler(dtlsContextManager, parts.rtpMessageHandler,
                                                                           timeSeriesBuilderFactory, logger);
        // Takes the RTCP handler made just above, as the RTP manager takes the RTP one: each
        // manager gets its own protocol's handler plus the same STUN and DTLS objects.
        parts.rtcpMessageHandlerManager = rtcpManagers_->CreateRtcpMessageHandlerManager(
            stunConnectionCollection, dtlsContextManager, parts.rtcpMessageHandler, logger);
        // These three factories come from the services and are shared by the connections made
        // here, while the logger is the one passed for this connection, not services_.logger.
        parts.dtlsContextRetrieverFactory = services_.dtlsContextRetrieverFactory;
        parts.futureFactory = services_.futureFactory;
        parts.disposableFactory = services_.disposableFactory;
        parts.logger = logger;
        return std::make_shared<ConnectionMessageHandlers>(std::move(parts));
    }

    // The reference points into this factory, so a caller that keeps it must keep the factory
    // alive too.
    const SharedRtcpProducts& GetSharedRtcpProducts() const override { return sharedRtcpProducts_; }

private:
    const Services services_;
    const rtcp::parsing::RtcpMessageReaderFactory rtcpReaders_;
    const RtpMessageHandlerFactory rtpHandlers_;
    const RtpMessageHandlerManagerFactory rtpManagers_;
    const std::shared_ptr<const rtcp::RtcpSourceFactory> rtcpSources_;
    const std::shared_ptr<const rtcp::RtcpMessageHandlerFactory> rtcpHandlers_;
    const std::shared_ptr<const rtcp::RtcpMessageHandlerManagerFactory> rtcpManagers_;
    const SharedRtcpProducts sharedRtcpProducts_;
};

}  // namespace

std::shared_ptr<const ConnectionMessageHandlersFactory> ConnectionMessageHandlersFactory::Create(
    const Services& services) {
    // Checked once, before construction, so that the constructor and later calls can use these
    // services without testing them; futureFactory, for one, is first needed when a connection is
    // made.
    if (!services.bufferFactory || !services.timeProvider || !services.futureFactory || !services.disposableFactory ||
        !services.eventHandlerFactory || !services.pointFactory || !services.dtlsContextRetrieverFactory ||
        !services.rtpOriginStatistics || !services.rtcpOriginStatistics || !services.logger) {
        throw std::invalid_argument("ConnectionMessageHandlersFactory needs every service");
    }
    return std::make_shared<Factory>(services);
}

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
