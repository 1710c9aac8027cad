#pragma once

#include "Common/Disposable/IDisposable.h"
#include "Common/Environment/ITimeProvider.h"
#include "Common/Logging/Logger.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Network/ISocketManager.h"
#include "Common/Network/ITimerFactory.h"
#include "Common/Statistics/TimeSeriesBuilderFactory.h"
#include "Pipeline/IPayloadFilter2.h"
#include "Pipeline/IPayloadPipeline2.h"
#include "Pipeline/PayloadContainer.h"
#include "Pipeline/PayloadFactory.h"
#include "Protocol/Dtls/IDtlsContextManager.h"
#include "Protocol/Rtp/IRtpMessageDestination.h"
#include "Protocol/Rtp/IRtpMessageSource.h"
#include "Protocol/Rtp/Parsing/RtpSsrc.h"
#include "Protocol/Rtp/RtpStatisticsManager.h"
#include "Protocol/Rtp/RtpSubscriptionStatisticsLookupKey.h"
#include "Protocol/Rtp/SubscriptionStreamIdentifier.h"
#include "Protocol/Sdp/SdpMedia.h"
#include "Protocol/Stun/ActiveStunConnectionSelectionStrategy.h"

#include <memory>
#include <unordered_map>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtp {

// The RTP send side for callers outside this module: the socket-ending send pipeline of one SSRC and
// the router that feeds a subscription's payloads and resend requests into the pipelines by SSRC.
class RtpSendPipelineFactory {
public:
    using Flow = pipeline::PayloadContainer&&;
    using Pipeline = pipeline::IPayloadPipeline2<Flow>;
    using PipelinesBySsrc = std::unordered_map<parsing::RtpSsrc, std::shared_ptr<Pipeline>>;
    using StatisticsManager =
        RtpStatisticsManager<RtpSubscriptionStatisticsLookupKey, RtpSubscriptionStatisticsLookupKeyHash>;

    virtual ~RtpSendPipelineFactory() = default;

    static std::shared_ptr<const RtpSendPipelineFactory> Create(
        const std::shared_ptr<memory::BufferFactory>& bufferFactory,
        const std::shared_ptr<const pipeline::PayloadFactory>& payloadFactory,
        const std::shared_ptr<environment::ITimeProvider>& timeProvider,
        const std::shared_ptr<StatisticsManager>& statisticsManager, const std::shared_ptr<logging::Logger>& logger);

    // SRTP when the local section uses a secure profile: with the key of its a=crypto line when both
    // sections have one (SDES), else with the keys of the connection's DTLS handshakes (which then
    // needs a DTLS context manager: throws without one); plain RTP otherwise. Throws as
    // IDtlsContextRetrieverFactory does for a faulty a=crypto line. An "x-leaky-bucket" line of the local
    // section or its session paces the packets on timers of the timer factory, which must then run on
    // the thread that drives the pipeline. The pipeline's frame and byte counters publish under the
    // time-series builder factory, whose registry is the one of the thread that drives the pipeline;
    // without one they are left out.
    virtual std::shared_ptr<Pipeline> CreateSocketEndingPipeline(
        const SubscriptionStreamIdentifier& identifier, const parsing::RtpSsrc& streamSsrc,
        const parsing::RtpSsrc& outgoingSsrc, const std::shared_ptr<sdp::SdpMedia>& streamMedia,
        const std::shared_ptr<sdp::SdpMedia>& localMedia, const std::shared_ptr<sdp::SdpMedia>& remoteMedia,
        const std::shared_ptr<network::ITimerFactory>& timerFactory,
        const std::shared_ptr<network::ISocketManager>& socketManager,
        const std::shared_ptr<stun::ActiveStunConnectionSelectionStrategy>& selectionStrategy,
        const std::vector<std::shared_ptr<pipeline::IPayloadFilter2<Flow>>>& tailFilters,
        const std::shared_ptr<const statistics::TimeSeriesBuilderFactory>& timeSeriesBuilderFactory,
        const std::shared_ptr<const dtls::IDtlsContextManager>& dtlsContextManager,
        const std::shared_ptr<logging::Logger>& logger) const = 0;

    // Plain RTP, serialized, to an in-process source (held weakly) instead of a socket; its counters as
    // above.
    virtual std::shared_ptr<Pipeline> CreateStreamEndingPipeline(
        const std::shared_ptr<IRtpMessageSource>& messageSource, const SubscriptionStreamIdentifier& identifier,
        const parsing::RtpSsrc& streamSsrc, const parsing::RtpSsrc& outgoingSsrc,
        const std::shared_ptr<sdp::SdpMedia>& streamMedia, const std::shared_ptr<sdp::SdpMedia>& localMedia,
        const std::shared_ptr<sdp::SdpMedia>& remoteMedia,
        const std::shared_ptr<const statistics::TimeSeriesBuilderFactory>& timeSeriesBuilderFactory,
        const std::shared_ptr<logging::Logger>& logger) const = 0;

    // Keeps the router, and with it the pipelines, until disposed; throws when the destination is gone.
    virtual std::unique_ptr<disposable::IDisposable> CreateSubscriptionRouter(
        const std::shared_ptr<IRtpMessageDestination>& destination, const PipelinesBySsrc& pipelines) const = 0;
};

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
