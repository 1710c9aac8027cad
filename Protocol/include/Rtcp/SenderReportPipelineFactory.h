#pragma once

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Environment/ITimeProvider.h"
#include "Common/Logging/Logger.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Threading/ThreadsafeDispatcher.h"
#include "Pipeline/ControlPacketFactory.h"
#include "Pipeline/IPayloadPipeline2.h"
#include "Pipeline/PayloadPipelineFactory2.h"
#include "Protocol/Rtcp/IBitRateLimitationMonitor.h"
#include "Protocol/Rtcp/IOutgoingRtpStatisticsRegistry.h"
#include "Protocol/Rtcp/IRtcpSourceOrigin.h"
#include "Protocol/Rtp/Parsing/RtpSsrc.h"
#include "Protocol/Rtp/RtpStatisticsManager.h"
#include "Protocol/Rtp/RtpSubscriptionStatisticsLookupKey.h"
#include "Protocol/Rtp/SubscriptionStreamIdentifier.h"
#include "Protocol/Sdp/Sdp.h"

#include <boost/optional.hpp>

#include <memory>

namespace tavrin {
namespace protocol {
namespace rtcp {

class PipelinePayloadToRtcpMessageConverter;
class RtcpMessageToPipelinePayloadConverter;
namespace parsing {
class RtcpMessageBuilderFactory;
}  // namespace parsing

// Builds the pipeline through which the RTP payloads of a stream this process produces pass to get
// sender reports: the triggering source, the generating source and the decoding filter that publishes
// each [SR, SDES] to the stream's origin. Immutable.
class SenderReportPipelineFactory {
public:
    using Flow = const std::shared_ptr<pipeline::Payload>&;
    using SubscriptionStatisticsManager =
        rtp::RtpStatisticsManager<rtp::RtpSubscriptionStatisticsLookupKey, rtp::RtpSubscriptionStatisticsLookupKeyHash>;

    SenderReportPipelineFactory(
        const std::shared_ptr<memory::BufferFactory>& bufferFactory,
        const std::shared_ptr<const pipeline::PayloadPipelineFactory2<Flow>>& payloadPipelineFactory,
        const std::shared_ptr<const pipeline::ControlPacketFactory>& controlPacketFactory,
        const std::shared_ptr<IOutgoingRtpStatisticsRegistry>& statistics,
        const std::shared_ptr<RtcpMessageToPipelinePayloadConverter>& messageToPayloadConverter,
        const std::shared_ptr<const PipelinePayloadToRtcpMessageConverter>& payloadToMessageConverter,
        const std::shared_ptr<const parsing::RtcpMessageBuilderFactory>& messageBuilderFactory,
        const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
        const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
        const std::shared_ptr<logging::Logger>& logger);

    // With the RTCP message readers, writers and builders of its own.
    static std::shared_ptr<SenderReportPipelineFactory> Create(
        const std::shared_ptr<memory::BufferFactory>& bufferFactory,
        const std::shared_ptr<const pipeline::PayloadPipelineFactory2<Flow>>& payloadPipelineFactory,
        const std::shared_ptr<const pipeline::ControlPacketFactory>& controlPacketFactory,
        const std::shared_ptr<IOutgoingRtpStatisticsRegistry>& statistics,
        const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
        const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
        const std::shared_ptr<logging::Logger>& logger);
    // Over the statistics the send pipelines of connections count into.
    static std::shared_ptr<SenderReportPipelineFactory> Create(
        const std::shared_ptr<memory::BufferFactory>& bufferFactory,
        const std::shared_ptr<const pipeline::PayloadPipelineFactory2<Flow>>& payloadPipelineFactory,
        const std::shared_ptr<const pipeline::ControlPacketFactory>& controlPacketFactory,
        const std::shared_ptr<SubscriptionStatisticsManager>& statistics,
        const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
        const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
        const std::shared_ptr<logging::Logger>& logger);

    // The pipeline in *pipeline. The SDP must hold exactly one media section, with a cname (throws
    // otherwise). The result removes the statistics entry when this call made it.
    std::unique_ptr<disposable::IDisposable> CreateSenderReportPipeline(
        const rtp::SubscriptionStreamIdentifier& subscriptionStreamId, const rtp::parsing::RtpSsrc& ssrc,
        const std::shared_ptr<threading::ThreadsafeDispatcher>& dispatcher, const std::shared_ptr<sdp::Sdp>& sdp,
        const std::shared_ptr<IRtcpSourceOrigin>& origin,
        const boost::optional<std::shared_ptr<IBitRateLimitationMonitor>>& monitor,
        const std::shared_ptr<logging::Logger>& logger,
        std::shared_ptr<pipeline::IPayloadPipeline2<Flow>>* pipeline) const;

private:
    const std::shared_ptr<memory::BufferFactory> bufferFactory_;
    const std::shared_ptr<const pipeline::PayloadPipelineFactory2<Flow>> payloadPipelineFactory_;
    const std::shared_ptr<const pipeline::ControlPacketFactory> controlPacketFactory_;
    const std::shared_ptr<IOutgoingRtpStatisticsRegistry> statistics_;
    const std::shared_ptr<RtcpMessageToPipelinePayloadConverter> messageToPayloadConverter_;
    const std::shared_ptr<const PipelinePayloadToRtcpMessageConverter> payloadToMessageConverter_;
    const std::shared_ptr<const parsing::RtcpMessageBuilderFactory> messageBuilderFactory_;
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    const std::shared_ptr<const environment::ITimeProvider> timeProvider_;
    const std::shared_ptr<logging::Logger> logger_;
};

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
