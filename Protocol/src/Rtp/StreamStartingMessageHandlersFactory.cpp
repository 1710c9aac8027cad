/*
 * Wires the parts of the receive side once and then hands out stream-starting RTP and RTCP message
 * handlers built from them. Create checks the services and makes a Factory, whose constructor
 * assembles one handler factory for RTP and one for RTCP through ReceiveRoadParts. What belongs to
 * a single handler, such as its DTLS context manager and logger, comes with each call, so one
 * Factory can serve many handlers.
 */
#include "Protocol/Rtp/StreamStartingMessageHandlersFactory.h"

#include "Pipeline/PayloadFactory.h"
#include "Pipeline/PayloadPipelineFactory2.h"
#include "Rtcp/Parsing/RtcpMessageReaderFactory.h"
#include "Rtcp/PipelinePayloadToRtcpMessageConverter.h"
#include "Rtcp/RtcpAuthenticationTagCalculatorFactory.h"
#include "Rtcp/RtcpBufferToPipelinePayloadConverter.h"
#include "Rtcp/RtcpMessageToPipelinePayloadConverter.h"
#include "Rtcp/RtcpSourceFactory.h"
#include "Rtcp/RtcpStatisticsUpdaterFactory.h"
#include "Rtcp/StreamStartingRtcpMessageHandlerFactory.h"
#include "Rtp/Parsing/RtpHeaderReader.h"
#include "Rtp/Parsing/RtpMessageReaderFactory.h"
#include "Rtp/ReceiveRoadParts.h"
#include "Rtp/RtpKeyDerivationCalculatorFactory.h"
#include "Rtp/RtpKeychainFactory.h"
#include "Rtp/RtpMessageToPipelinePayloadConverter.h"
#include "Rtp/RtpPayloadCryptographerFactory.h"
#include "Rtp/RtpStreamSourceFactory.h"
#include "Rtp/StreamStartingRtpMessageHandlerFactory.h"

#include <stdexcept>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace {

class Factory final : public StreamStartingMessageHandlersFactory {
public:
    // Does not check the services itself but relies on Create having done so. The RTCP reader
    // factory is built first because both the RTCP buffer converter and the RTCP source factory
    // are made from it.
    explicit Factory(const Services& services)
        : rtcpReaders_(services.bufferFactory),
          rtpHandlers_(ReceiveRoadParts::CreateRtpBufferConverter(services.bufferFactory, services.timeProvider),
                       services.dtlsContextRetrieverFactory,
                       ReceiveRoadParts::CreateRtpStreamSourceFactory(services.bufferFactory, services.timeProvider,
                                                                      services.rtpOriginStatistics, services.logger),
                       services.disposableFactory, services.logger),
          rtcpHandlers_(std::make_shared<const rtcp::StreamStartingRtcpMessageHandlerFactory>(
              ReceiveRoadParts::CreateRtcpBufferConverter(rtcpReaders_, services.bufferFactory, services.timeProvider),
              services.dtlsContextRetrieverFactory,
              ReceiveRoadParts::CreateRtcpSourceFactory(rtcpReaders_, services.bufferFactory, services.timeProvider,
                                                        services.logger),
              std::make_shared<rtcp::RtcpStatisticsUpdaterFactory>(services.pointFactory,
                                                                   services.rtcpOriginStatistics),
              services.disposableFactory, services.logger)) {}

    std::shared_ptr<IStreamStartingRtpMessageHandler> CreateStreamStartingRtpMessageHandler(
        const std::shared_ptr<const dtls::IDtlsContextManager>& dtlsContextManager,
        const std::shared_ptr<network::ITimerFactory>& timerFactory,
        const std::shared_ptr<logging::Logger>& logger) const override {
        // The two leading arguments are null on this path, and callers of this interface have no
        // way to supply them.
        return rtpHandlers_.CreateStreamStartingRtpMessageHandler(nullptr, nullptr, dtlsContextManager, timerFactory,
                                                                  logger);
    }

    std::shared_ptr<rtcp::IStreamStartingRtcpMessageHandler> CreateStreamStartingRtcpSourceMessageHandler(
        const std::shared_ptr<const dtls::IDtlsContextManager>& dtlsContextManager,
        const std::shared_ptr<const rtcp::NtpTimeStampConverterCollection>& ntpTimeStampConverters,
        const std::shared_ptr<const statistics::TimeSeriesBuilderFactory>& timeSeriesBuilderFactory,
        const std::shared_ptr<logging::Logger>& logger) const override {
        // The time-stamp converters and the time-series builder factory are chosen per handler,
        // whereas the origin statistics were fixed in the constructor.
        return rtcpHandlers_->CreateStreamStartingRtcpSourceMessageHandler(dtlsContextManager, ntpTimeStampConverters,
                                                                           timeSeriesBuilderFactory, logger);
    }

    const std::shared_ptr<const rtcp::StreamStartingRtcpMessageHandlerFactory>&
    GetStreamStartingRtcpMessageHandlerFactory() const override {
        // Returns a reference to the member, so a caller that may outlive this object must copy
        // the shared_ptr.
        return rtcpHandlers_;
    }

private:
    // Must stay declared before rtcpHandlers_: members are initialized in order of declaration,
    // whatever the order of the initializer list, and the initializer of rtcpHandlers_ reads this
    // one.
    const rtcp::parsing::RtcpMessageReaderFactory rtcpReaders_;
    const StreamStartingRtpMessageHandlerFactory rtpHandlers_;
    // Shared, unlike the RTP counterpart held by value, because the getter above gives it out.
    const std::shared_ptr<const rtcp::StreamStartingRtcpMessageHandlerFactory> rtcpHandlers_;
};

}  // namespace

std::shared_ptr<const StreamStartingMessageHandlersFactory> StreamStartingMessageHandlersFactory::Create(
    const Services& services) {
    // Checked before anything is built, so a missing service shows up here and not later inside a
    // handler. A Services with everything set but the logger, for example, throws. Timer factories
    // are not among the services, since they arrive with each RTP handler request.
    if (!services.bufferFactory || !services.timeProvider || !services.disposableFactory || !services.pointFactory ||
        !services.dtlsContextRetrieverFactory || !services.rtpOriginStatistics || !services.rtcpOriginStatistics ||
        !services.logger) {
        throw std::invalid_argument("StreamStartingMessageHandlersFactory needs every service");
    }
    // Factory is local to this file, so callers can only reach it through the interface returned
    // here.
    return std::make_shared<Factory>(services);
}

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
