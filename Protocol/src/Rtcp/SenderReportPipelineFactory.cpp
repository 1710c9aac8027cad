/*
 * Assembles the payload pipeline that adds sender reports to an outgoing stream. The two Create
 * overloads build the converters and message builders that every pipeline of one factory shares,
 * while CreateSenderReportPipeline makes the filters, generators and source retriever afresh for
 * one SSRC. In that pipeline a triggering filter decides when a report is due, a generating filter
 * is given what it needs to build one from the outgoing statistics, and a decoding filter hands
 * RTCP to the stream's origin. The caller receives the pipeline through an out parameter and, as
 * the return value, the disposable that holds the statistics registration.
 */
#include "Protocol/Rtcp/SenderReportPipelineFactory.h"

#include "Common/Disposable/DisposableList.h"
#include "Common/System/Checks.h"
#include "Protocol/Rtcp/RtcpSourceRetriever.h"
#include "Rtcp/CnameSdesPacketGenerator.h"
#include "Rtcp/DecodingRtcpMessageFilter.h"
#include "Rtcp/Parsing/RtcpMessageBuilderFactory.h"
#include "Rtcp/Parsing/RtcpMessageReaderFactory.h"
#include "Rtcp/PipelinePayloadToRtcpMessageConverter.h"
#include "Rtcp/RtcpMessageToPipelinePayloadConverter.h"
#include "Rtcp/SenderReportGeneratingRtcpSource.h"
#include "Rtcp/SenderReportGeneratorFromStatistics.h"
#include "Rtcp/SenderReportTriggeringRtcpSource.h"
#include "Rtcp/StreamOriginFeedingRtcpSource.h"
#include "Rtp/OutgoingRtpStatisticsRegistry.h"

#include <vector>

namespace tavrin {
namespace protocol {
namespace rtcp {

SenderReportPipelineFactory::SenderReportPipelineFactory(
    const std::shared_ptr<memory::BufferFactory>& bufferFactory,
    const std::shared_ptr<const pipeline::PayloadPipelineFactory2<Flow>>& payloadPipelineFactory,
    const std::shared_ptr<const pipeline::ControlPacketFactory>& controlPacketFactory,
    const std::shared_ptr<IOutgoingRtpStatisticsRegistry>& statistics,
    const std::shared_ptr<RtcpMessageToPipelinePayloadConverter>& messageToPayloadConverter,
    const std::shared_ptr<const PipelinePayloadToRtcpMessageConverter>& payloadToMessageConverter,
    const std::shared_ptr<const parsing::RtcpMessageBuilderFactory>& messageBuilderFactory,
    const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
    const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
    const std::shared_ptr<logging::Logger>& logger)
    : bufferFactory_(bufferFactory),
      payloadPipelineFactory_(payloadPipelineFactory),
      controlPacketFactory_(controlPacketFactory),
      statistics_(statistics),
      messageToPayloadConverter_(messageToPayloadConverter),
      payloadToMessageConverter_(payloadToMessageConverter),
      messageBuilderFactory_(messageBuilderFactory),
      disposableFactory_(disposableFactory),
      timeProvider_(timeProvider),
      logger_(logger) {}

// Both converters come from the same reader factory, so the writer that turns messages into
// payloads and the reader that turns payloads back into messages share one buffer factory.
std::shared_ptr<SenderReportPipelineFactory> SenderReportPipelineFactory::Create(
    const std::shared_ptr<memory::BufferFactory>& bufferFactory,
    const std::shared_ptr<const pipeline::PayloadPipelineFactory2<Flow>>& payloadPipelineFactory,
    const std::shared_ptr<const pipeline::ControlPacketFactory>& controlPacketFactory,
    const std::shared_ptr<IOutgoingRtpStatisticsRegistry>& statistics,
    const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
    const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
    const std::shared_ptr<logging::Logger>& logger) {
    // This factory is needed only while the converters are being built, hence a local; the message
    // builder factory below is kept instead, because each pipeline uses it.
    const parsing::RtcpMessageReaderFactory readers(bufferFactory);
    return std::make_shared<SenderReportPipelineFactory>(
        bufferFactory, payloadPipelineFactory, controlPacketFactory, statistics,
        std::make_shared<RtcpMessageToPipelinePayloadConverter>(readers.GetDecryptedCompoundMessageWriter(),
                                                                timeProvider),
        std::make_shared<const PipelinePayloadToRtcpMessageConverter>(readers.GetDecryptedCompoundMessageReader()),
        std::make_shared<const parsing::RtcpMessageBuilderFactory>(bufferFactory), disposableFactory, timeProvider,
        logger);
}

// Convenience overload for callers that hold the subscription statistics manager: it wraps the
// manager in a new registry and delegates to the overload above. Each call makes its own registry,
// so two factories created this way share the manager but not the registry.
std::shared_ptr<SenderReportPipelineFactory> SenderReportPipelineFactory::Create(
    const std::shared_ptr<memory::BufferFactory>& bufferFactory,
    const std::shared_ptr<const pipeline::PayloadPipelineFactory2<Flow>>& payloadPipelineFactory,
    const std::shared_ptr<const pipeline::ControlPacketFactory>& controlPacketFactory,
    const std::shared_ptr<SubscriptionStatisticsManager>& statistics,
    const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
    const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
    const std::shared_ptr<logging::Logger>& logger) {
    return Create(bufferFactory, payloadPipelineFactory, controlPacketFactory,
                  std::make_shared<rtp::OutgoingRtpStatisticsRegistry>(statistics), disposableFactory, timeProvider,
                  logger);
}

// Builds the pipeline for one subscribed stream. The returned disposable belongs to the caller and
// should live as long as the pipeline, since it carries the registration of the statistics the
// reports are made from. The method is const and leaves the factory's members as they were, so one
// factory can serve many streams.
std::unique_ptr<disposable::IDisposable> SenderReportPipelineFactory::CreateSenderReportPipeline(
    const rtp::SubscriptionStreamIdentifier& subscriptionStreamId, const rtp::parsing::RtpSsrc& ssrc,
    const std::shared_ptr<threading::ThreadsafeDispatcher>& dispatcher, const std::shared_ptr<sdp::Sdp>& sdp,
    const std::shared_ptr<IRtcpSourceOrigin>& origin,
    const boost::optional<std::shared_ptr<IBitRateLimitationMonitor>>& monitor,
    const std::shared_ptr<logging::Logger>& logger,
    std::shared_ptr<pipeline::IPayloadPipeline2<Flow>>* pipeline) const {
    // The topic name comes from the factory's logger, while the key and its reduction setting come
    // from the stream's logger, so lines keep this component's topic but can be traced to the
    // stream.
    const auto streamLogger =
        std::make_shared<logging::Logger>(logger_->GetName(), logger->GetKey(), logger->IgnoresKeyReduction());
    const size_t medias = sdp->GetSdpMedias().size();
    // The CNAME generator below takes the first media of the SDP, so at least one must be present;
    // with several, the others are ignored here.
    TAVRIN_CHECK_AT_LEVEL(medias == 1, logging::LogLevel::Warn,
                          "Expected SDP to have 1 media, found [" << medias << "] instead");
    const auto builder = payloadPipelineFactory_->CreatePayloadPipelineBuilder(streamLogger);
    const auto triggering =
        SenderReportTriggeringRtcpSource::CreateSenderReportTriggeringRtcpSource(controlPacketFactory_, monitor);

    // Filled step by step and handed to the caller at the end; if a later step throws, the
    // unique_ptr releases the list.
    auto disposables = std::make_unique<disposable::DisposableList>();
    std::shared_ptr<rtp::RtpStatistics> statistics;
    // An empty return value means there is no registration for this pipeline to own. The
    // statistics out parameter is needed either way, which is why it is checked separately below.
    if (auto created = statistics_->CreateOutgoingStatisticsIfNotExist(subscriptionStreamId, ssrc, &statistics)) {
        disposables->AddDisposable(std::move(created));
    }
    TAVRIN_CHECK(statistics != nullptr, "No outgoing statistics for ssrc [" << ssrc.GetValue() << "]");
    // Takes the same SSRC the statistics were requested for, so the counts in a report and the
    // sender it names belong to the same stream.
    const auto senderReportGenerator = std::make_shared<SenderReportGeneratorFromStatistics>(statistics, ssrc);
    const auto cnameGenerator = std::make_shared<CnameSdesPacketGenerator>(sdp->GetSdpMedias().front(), bufferFactory_);
    const auto generating = std::make_shared<SenderReportGeneratingRtcpSource>(
        senderReportGenerator, cnameGenerator, messageToPayloadConverter_, messageBuilderFactory_, timeProvider_,
        streamLogger);

    const auto retriever = std::make_shared<RtcpSourceRetriever<IRtcpSourceOrigin>>();
    // The origin is added through the dispatcher rather than directly. The lambda copies the
    // shared pointers and the SSRC, so the task stays valid even if it runs after this method has
    // returned; until it has run, the retriever does not know the origin.
    dispatcher->Dispatch([retriever, ssrc, origin] { retriever->AddSource(ssrc, origin); },
                         "add rtcp source retriever");
    std::vector<std::shared_ptr<IRtcpDecryptedCompoundMessageHandler>> handlers{
        std::make_shared<StreamOriginFeedingRtcpSource>(retriever, streamLogger)};
    // The handler list is moved in, so the local vector must not be used after this line.
    const auto decoding = std::make_shared<DecodingRtcpMessageFilter>(std::move(handlers), payloadToMessageConverter_);

    // Order matters: the triggering filter emits the RequestSenderReport payloads, so it stands
    // ahead of the generating filter, and decoding comes last.
    builder->AddFilter(triggering).AddFilter(generating).AddFilter(decoding);
    *pipeline = builder->BuildPayloadPipeline();
    return disposables;
}

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
