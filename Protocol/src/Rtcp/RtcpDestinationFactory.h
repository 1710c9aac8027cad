#pragma once

#include "Common/Disposable/IDisposable.h"
#include "Common/Environment/ITimeProvider.h"
#include "Common/Logging/Logger.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Network/ISocketManager.h"
#include "Pipeline/IPayloadPipeline2.h"
#include "Pipeline/PayloadPipelineFactory2.h"
#include "Protocol/Crypto/IDtlsContextRetriever.h"
#include "Protocol/Rtcp/IRtcpStatisticsHandlerFactory.h"
#include "Protocol/Rtp/Parsing/RtpSsrc.h"
#include "Protocol/Stun/ActiveStunConnectionSelectionStrategy.h"
#include "Rtcp/Parsing/RtcpIndexWriter.h"
#include "Rtcp/PipelinePayloadToRtcpMessageConverter.h"
#include "Rtcp/RtcpAuthenticationTagCalculatorFactory.h"
#include "Rtcp/RtcpMessageToPipelinePayloadConverter.h"
#include "Rtcp/RtcpPayloadFilter.h"
#include "Rtcp/SocketSendingRtcpDestination.h"
#include "Rtcp/SrtcpIndexCounters.h"
#include "Rtcp/StreamOriginToRtcpPipelinesAdapter.h"
#include "Rtcp/ThrottlingRtcpMessageHandler.h"
#include "Rtp/RtpKeyDerivationCalculatorFactory.h"
#include "Rtp/RtpPayloadCryptographerFactory.h"

#include <initializer_list>
#include <memory>
#include <optional>

namespace tavrin {
namespace protocol {
namespace rtcp {

// Builds the send pipelines of RTCP legs; one factory serves every leg, each pipeline counting under the
// statistics handlers its caller gives. Every pipeline of one factory numbers its payloads from the
// factory's one set of SRTCP index counters.
class RtcpDestinationFactory {
public:
    using Pipeline = pipeline::IPayloadPipeline2<RtcpPayloadFlow>;

    enum class DestinationPipelineType : uint8_t {
        kOrigin = 0,
        kSubscription = 1,
    };

    RtcpDestinationFactory(std::shared_ptr<const pipeline::PayloadPipelineFactory2<RtcpPayloadFlow>> pipelineFactory,
                           std::shared_ptr<const PipelinePayloadToRtcpMessageConverter> payloadToMessageConverter,
                           std::shared_ptr<const RtcpMessageToPipelinePayloadConverter> messageToPayloadConverter,
                           std::shared_ptr<const memory::BufferFactory> bufferFactory,
                           std::shared_ptr<const RtcpAuthenticationTagCalculatorFactory> tagCalculatorFactory,
                           std::shared_ptr<const rtp::RtpKeyDerivationCalculatorFactory> keyDerivationCalculatorFactory,
                           std::shared_ptr<const rtp::RtpPayloadCryptographerFactory> cryptographerFactory,
                           std::shared_ptr<const parsing::RtcpIndexWriter> indexWriter,
                           std::shared_ptr<const environment::ITimeProvider> timeProvider,
                           std::shared_ptr<logging::Logger> logger,
                           std::shared_ptr<SrtcpIndexCounters> indexCounters = nullptr);

    // The pipeline: the dispatching filter (the hop onto the pipeline's thread), the first filters,
    // the picture-loss throttle and outgoing statistics, numbering, SRTCP protection when the
    // retriever is enabled, then the second filters; payloads reach them as Buffer2 data. The sent
    // RTCP is counted by the leg's statistics handlers, if any. False, out-parameters untouched, when
    // protection is enabled but no local key is known. A Subscription pipeline needs its SSRC (a
    // failed check otherwise).
    bool TryCreateRtcpDestinationPipeline(
        DestinationPipelineType type, const std::optional<rtp::parsing::RtpSsrc>& ssrc,
        const std::shared_ptr<const IRtcpStatisticsHandlerFactory>& statisticsHandlerFactory,
        const std::shared_ptr<const protocol::crypto::IDtlsContextRetriever>& retriever,
        const std::shared_ptr<RtcpPayloadFilter>& dispatchingFilter,
        std::initializer_list<std::shared_ptr<RtcpPayloadFilter>> firstFilters,
        std::initializer_list<std::shared_ptr<RtcpPayloadFilter>> secondFilters,
        const std::shared_ptr<logging::Logger>& logger, std::shared_ptr<Pipeline>* pipeline,
        std::unique_ptr<disposable::IDisposable>* registration) const;

    // The adapter that makes a receiving leg's RTCP from its origin's events, registered on the origin.
    std::shared_ptr<StreamOriginToRtcpPipelinesAdapter> CreateStreamOriginToRtcpPipelinesAdapter(
        const parsing::RtcpSenderSsrc& senderSsrc,
        const std::shared_ptr<const RtcpPipelineRetriever>& pipelineRetriever,
        const std::shared_ptr<IRtcpDestinationOrigin>& origin, const std::shared_ptr<ISenderReportResponder>& responder,
        const std::shared_ptr<threading::IDispatcher>& dispatcher,
        const std::shared_ptr<logging::Logger>& logger) const;

    // The two ends of a pipeline that reaches the network, over one provider of the active STUN
    // connection of ICE component 2: the filter that keeps the provider current and drops RTCP while
    // no connection is active, and the stage that writes to that connection's socket.
    void CreateSocketSendingRtcpDestinations(
        const std::shared_ptr<network::ISocketManager>& socketManager,
        const std::shared_ptr<stun::ActiveStunConnectionSelectionStrategy>& selectionStrategy,
        const std::shared_ptr<logging::Logger>& logger, std::shared_ptr<RtcpPayloadFilter>* droppingFilter,
        std::shared_ptr<SocketSendingRtcpDestination>* destination) const;

    // The converter the adapters turn their messages into payloads with.
    const std::shared_ptr<const RtcpMessageToPipelinePayloadConverter>& GetRtcpMessageToPipelinePayloadConverter()
        const {
        return messageToPayloadConverter_;
    }

    // The send side's picture-loss throttle: one message with a PLI per 30 ms.
    std::shared_ptr<ThrottlingRtcpMessageHandler> CreatePliThrottlingMessageHandler() const;

    static constexpr std::chrono::microseconds kPliMinimumInterval{30000};

private:
    std::shared_ptr<logging::Logger> DeriveLogger(const std::shared_ptr<logging::Logger>& caller) const;

    const std::shared_ptr<const pipeline::PayloadPipelineFactory2<RtcpPayloadFlow>> pipelineFactory_;
    const std::shared_ptr<const PipelinePayloadToRtcpMessageConverter> payloadToMessageConverter_;
    const std::shared_ptr<const RtcpMessageToPipelinePayloadConverter> messageToPayloadConverter_;
    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
    const std::shared_ptr<const RtcpAuthenticationTagCalculatorFactory> tagCalculatorFactory_;
    const std::shared_ptr<const rtp::RtpKeyDerivationCalculatorFactory> keyDerivationCalculatorFactory_;
    const std::shared_ptr<const rtp::RtpPayloadCryptographerFactory> cryptographerFactory_;
    const std::shared_ptr<const parsing::RtcpIndexWriter> indexWriter_;
    const std::shared_ptr<const environment::ITimeProvider> timeProvider_;
    const std::shared_ptr<logging::Logger> logger_;
    const std::shared_ptr<SrtcpIndexCounters> indexCounters_;
};

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
