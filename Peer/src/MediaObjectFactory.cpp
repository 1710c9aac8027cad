#include "Peer/MediaObjectFactory.h"

#include "Peer/CommonObjectFactory.h"
#include "Peer/PipelineObjectFactory.h"
#include "Peer/RtcpObjectFactory.h"
#include "Peer/RtpObjectFactory.h"
#include "Peer/SdpObjectFactory.h"
#include "Peer/WebrtcObjectFactory.h"

// ---- includes: shared services ----
#include "Common/Generic/TrivialFactory.h"
#include "Common/Logging/Logger.h"
#include "Media/AncillaryDataManagerFactory.h"
#include "Media/CaptureDeviceEnumeratorFactory.h"
#include "Media/ClockRateResolverFactory.h"
#include "Media/Converter/SenderReportPipelineFactory.h"
#include "Media/DeckLinkMediaSourceReaderFactory.h"
#include "Media/DeviceIdCompositionStrategy.h"
#include "Media/ISourceDeviceEnumerator.h"
#include "Media/ISynchronizationServiceBuilder.h"
#include "Media/Image/BmpDecoder.h"
#include "Media/LatencyMonitorFactory.h"
#include "Media/MediaContext.h"
#include "Media/MediaFrameReaderWorkerFactory.h"
#include "Media/MpegTs/Parsing/PacketReader.h"
#include "Media/NullNativeFrameProcessorFilterFactory.h"
#include "Media/NullPlayerRenderDeviceBuilder.h"
#include "Media/NullRenderDeviceBuilder.h"
#include "Media/PayloadPipelineObserverFactory.h"
#include "Media/PayloadPipelineRenderDeviceFactory.h"
#include "Media/PlayoutDelay/PlayoutDelayOffsetControllerFactory.h"
#include "Media/RenderDeviceUtilities.h"
#include "Media/SenderReportMonitorBuilderFactory.h"
#include "Media/Stream/Switching/Groups/SwitchingGroupInputStreamRegistry.h"
#include "Media/SynchronizationServiceBuilder.h"
#include "Media/UriMediaSourceReaderFactory.h"
#include "Media/Video/DrawingPrimitiveFactory.h"
#include "Media/Video/H264AnnexBParsingIteratorFactory.h"
#include "Media/Video/NativeRenderLayerReferenceFactory.h"
#include "Media/Video/NullVideoRenderDeviceBuilder.h"
// ---- includes: source builders ----
// ---- includes: pipelines and publishing ----
// ---- includes: streams, stages, DVR and HLS ----

namespace tavrin {
namespace peer {

MediaObjectFactory::MediaObjectFactory(
    const std::shared_ptr<CommonObjectFactory>& commonObjectFactory,
    const std::shared_ptr<PipelineObjectFactory>& pipelineObjectFactory,
    const std::shared_ptr<SdpObjectFactory>& sdpObjectFactory,
    const std::shared_ptr<RtpObjectFactory>& rtpObjectFactory,
    const std::shared_ptr<RtcpObjectFactory>& rtcpObjectFactory,
    const std::shared_ptr<WebrtcObjectFactory>& webrtcObjectFactory,
    const std::shared_ptr<network::ITimerFactory>& timerFactory,
    const std::shared_ptr<network::ITimerFactory>& mediaTimerFactory,
    const std::shared_ptr<media::mpegts::MpegTsSocketMediaSourceAddressProvider>&
        mpegTsSocketMediaSourceAddressProvider,
    const std::shared_ptr<const network::AncillaryDataOptions>& ancillaryDataOptions,
    const std::shared_ptr<const media::DeckLinkMediaSourceOptions>& deckLinkMediaSourceOptions,
    bool useSyntheticMediaSources)
    : useSyntheticMediaSources_(useSyntheticMediaSources),
      commonObjectFactory_(commonObjectFactory),
      pipelineObjectFactory_(pipelineObjectFactory),
      sdpObjectFactory_(sdpObjectFactory),
      rtpObjectFactory_(rtpObjectFactory),
      rtcpObjectFactory_(rtcpObjectFactory),
      webrtcObjectFactory_(webrtcObjectFactory),
      timerFactory_(timerFactory),
      mediaTimerFactory_(mediaTimerFactory),
      ancillaryDataOptions_(ancillaryDataOptions),
      deckLinkMediaSourceOptions_(deckLinkMediaSourceOptions) {
    CreateSharedServices();
    CreateSourceBuilderRegistries();
    CreateDeviceEnumerationReadersAndParsers();
    CreateRenderDeviceAndSynchronizationServices();
    CreateAppleSpecificFactories();
    if (useSyntheticMediaSources_) {
        RegisterSyntheticSourceBuilders();
    }
    CreateCodecFiltersAndFirstProcessedStreamFactory();
    const SourceBuilderFactories sourceBuilderFactories =
        CreateSourceBuilderFactories(mpegTsSocketMediaSourceAddressProvider);
    CreatePipelineAndPublishingFactories(sourceBuilderFactories);
    CreateConversionTranscodingArchivingAndComposition();
    CreateSwitchingAndUriStreams();
    CreateSyntheticSourceStreamFactory();
    CreateStreamProcessingStageRegistriesAndDvrFactories();
}

MediaObjectFactory::~MediaObjectFactory() = default;

// ---- shared services ----

void MediaObjectFactory::CreateSharedServices() {
    const CommonObjectFactory& common = *commonObjectFactory_;
    logger_ = std::make_shared<logging::Logger>("Media", boost::none, false);
    payloadPipelineObserverFactory_ =
        std::make_shared<media::PayloadPipelineObserverFactory>(common.dispatcherFactory_, common.eventHandlerFactory_);
    payloadPipelineRenderDeviceFactory_ = std::make_shared<media::PayloadPipelineRenderDeviceFactory>(logger_);
    mediaContext_ = media::MediaContext::CreateMediaContext(
        {media::MediaContextOption::RequireDeviceRendering, media::MediaContextOption::InitializeMediaSubsystem});
    drawingPrimitiveFactory_ = std::make_shared<media::video::DrawingPrimitiveFactory>();
    deviceIdCompositionStrategy_ = std::make_shared<media::DeviceIdCompositionStrategy>();
    captureDeviceEnumeratorFactory_ = std::make_shared<media::CaptureDeviceEnumeratorFactory>(
        deviceIdCompositionStrategy_, useSyntheticMediaSources_);
}

void MediaObjectFactory::CreateDeviceEnumerationReadersAndParsers() {
    const CommonObjectFactory& common = *commonObjectFactory_;
    const PipelineObjectFactory& pipeline = *pipelineObjectFactory_;
    sourceDeviceEnumerator_ = captureDeviceEnumeratorFactory_->CreateSourceDeviceEnumerator();
    mpegTsPacketReader_ = std::make_shared<media::mpegts::parsing::PacketReader>(logger_);
    ancillaryDataManagerFactory_ = std::make_shared<media::AncillaryDataManagerFactory>(
        common.timeProvider_, common.bufferFactory_, common.producerConsumerThreadFactory_, ancillaryDataOptions_,
        logger_);
    mediaFrameReaderWorkerFactory_ =
        std::make_shared<const media::MediaFrameReaderWorkerFactory>(common.timeProvider_, common.threadFactory_);
    nativeRenderLayerReferenceFactory_ = std::make_shared<media::video::NativeRenderLayerReferenceFactory>();
    renderDeviceBuilderFactory_ =
        std::make_shared<generic::TrivialFactory<media::NullRenderDeviceBuilder, media::IRenderDeviceBuilder,
                                                 meta::TypeList<>, meta::TypeList<>>>();
    nullVideoRenderDeviceBuilderFactory_ = std::make_shared<generic::TrivialFactory<
        media::video::NullVideoRenderDeviceBuilder, media::video::IVideoRenderDeviceBuilder,
        meta::TypeList<std::shared_ptr<event::EventHandlerFactory>, std::shared_ptr<observable::ObservableFactory>>,
        meta::TypeList<>>>(common.eventHandlerFactory_, common.observableFactory_);
    playoutDelayOffsetControllerFactory_ = std::make_shared<media::playoutdelay::PlayoutDelayOffsetControllerFactory>(
        mediaTimerFactory_, common.timeProvider_, common.observableFactory_, logger_);
    latencyMonitorFactory_ =
        std::make_shared<media::LatencyMonitorFactory>(common.observableFactory_, common.disposableFactory_);
    uriMediaSourceReaderFactory_ = std::make_shared<media::UriMediaSourceReaderFactory>(
        pipeline.payloadFactory_, pipeline.controlPacketFactory_, common.bufferFactory_, common.timeProvider_,
        common.processUtilities_, logger_);
    deckLinkMediaSourceReaderFactory_ = std::make_shared<media::DeckLinkMediaSourceReaderFactory>(
        pipeline.payloadFactory_, pipeline.controlPacketFactory_, common.bufferFactory_, common.timeProvider_,
        common.eventHandlerFactory_, common.threadFactory_, common.producerConsumerThreadFactory_,
        ancillaryDataOptions_, std::make_shared<media::image::BmpDecoder>(common.bufferFactory_), logger_);
    h264AnnexBParsingIteratorFactory_ =
        std::make_shared<media::video::H264AnnexBParsingIteratorFactory>(common.bufferFactory_);
    using Calculator = media::video::IdealContentHeightCalculator;
    idealContentHeightCalculatorFactory_ = std::make_shared<
        generic::TrivialFactory<Calculator, Calculator, meta::TypeList<std::shared_ptr<observable::ObservableFactory>>,
                                meta::TypeList<const std::shared_ptr<Calculator::DimensionsObservable>&,
                                               const std::shared_ptr<Calculator::DimensionsObservable>&,
                                               const std::shared_ptr<Calculator::AspectRatioModeObservable>&>>>(
        common.observableFactory_);
    clockRateResolverFactory_ = std::make_shared<media::ClockRateResolverFactory>();
}

void MediaObjectFactory::CreateRenderDeviceAndSynchronizationServices() {
    const CommonObjectFactory& common = *commonObjectFactory_;
    const PipelineObjectFactory& pipeline = *pipelineObjectFactory_;
    playerRenderDeviceBuilderFactory_ = std::make_shared<generic::TrivialFactory<
        media::NullPlayerRenderDeviceBuilder, media::IPlayerRenderDeviceBuilder, meta::TypeList<>, meta::TypeList<>>>();
    // One factory per media type, even while both are null ones.
    videoNativeFrameProcessorFilterFactory_ =
        std::make_shared<media::NullNativeFrameProcessorFilterFactory>(common.disposableFactory_);
    audioNativeFrameProcessorFilterFactory_ =
        std::make_shared<media::NullNativeFrameProcessorFilterFactory>(common.disposableFactory_);
    senderReportPipelineFactory_ = std::make_shared<media::converter::SenderReportPipelineFactory>(
        webrtcObjectFactory_->streamAdapterFactory_, webrtcObjectFactory_->threadDispatchedStreamManager_,
        payloadPipelineRenderDeviceFactory_, common.disposableFactory_, common.eventHandlerFactory_,
        rtcpObjectFactory_->senderReportPipelineFactory_);
    renderDeviceUtilities_ = std::make_shared<media::RenderDeviceUtilities>(
        common.eventHandlerFactory_, pipeline.payloadPipelineFactory_, payloadPipelineRenderDeviceFactory_);
    // The sender report monitor builder factory and the "MediaSynch" logger belong to this factory and
    // the builders it makes.
    synchronizationServiceBuilderFactory_ = std::make_shared<generic::TrivialFactory<
        media::SynchronizationServiceBuilder, media::ISynchronizationServiceBuilder,
        meta::TypeList<std::shared_ptr<environment::ITimeProvider>, std::shared_ptr<pipeline::PayloadFactory>,
                       std::shared_ptr<const math::MedianFactory>, std::shared_ptr<const math::RollingExtremumFactory>,
                       std::shared_ptr<observable::ObservableFactory>,
                       std::shared_ptr<const disposable::DisposableFactory>,
                       std::shared_ptr<media::SenderReportMonitorBuilderFactory>,
                       std::shared_ptr<media::ClockRateResolverFactory>, std::shared_ptr<logging::Logger>>,
        meta::TypeList<>>>(common.timeProvider_, pipeline.payloadFactory_, common.medianFactory_,
                           common.rollingExtremumFactory_, common.observableFactory_, common.disposableFactory_,
                           std::make_shared<media::SenderReportMonitorBuilderFactory>(common.timeProvider_),
                           clockRateResolverFactory_,
                           std::make_shared<logging::Logger>("MediaSynch", boost::none, false));
    switchingGroupInputStreamRegistry_ =
        std::make_shared<media::stream::switching::groups::SwitchingGroupInputStreamRegistry>(
            synchronizationServiceBuilderFactory_, common.eventHandlerFactory_, common.observableFactory_,
            pipeline.payloadPipelineFactory_, pipeline.payloadFactory_,
            pipeline.payloadDurationDetectionStrategyFactory_, logger_);
}

// ---- end of shared services ----

// ---- source builders ----

void MediaObjectFactory::CreateSourceBuilderRegistries() {}

void MediaObjectFactory::CreateAppleSpecificFactories() {}

void MediaObjectFactory::RegisterSyntheticSourceBuilders() {}

MediaObjectFactory::SourceBuilderFactories MediaObjectFactory::CreateSourceBuilderFactories(
    const std::shared_ptr<media::mpegts::MpegTsSocketMediaSourceAddressProvider>& /*addressProvider*/) {
    return {};
}

void MediaObjectFactory::CreateSyntheticSourceStreamFactory() {}

// ---- end of source builders ----

// ---- pipelines and publishing ----

std::shared_ptr<media::video::FragmentMarkerGeneratorFilterFactory>
MediaObjectFactory::CreateFragmentMarkerGeneratorFilterFactory(
    const std::shared_ptr<const memory::BufferFactory>& /*bufferFactory*/,
    const std::shared_ptr<pipeline::PayloadFactory>& /*payloadFactory*/) {
    return nullptr;
}

std::shared_ptr<media::ProcessedStreamFactory> MediaObjectFactory::CreateProcessedStreamFactory() const {
    return nullptr;
}

void MediaObjectFactory::CreateCodecFiltersAndFirstProcessedStreamFactory() {}

void MediaObjectFactory::CreatePipelineAndPublishingFactories(
    const SourceBuilderFactories& /*sourceBuilderFactories*/) {}

// ---- end of pipelines and publishing ----

// ---- streams, stages, DVR and HLS ----

void MediaObjectFactory::CreateConversionTranscodingArchivingAndComposition() {}

void MediaObjectFactory::CreateSwitchingAndUriStreams() {}

void MediaObjectFactory::CreateStreamProcessingStageRegistriesAndDvrFactories() {}

// ---- end of streams, stages, DVR and HLS ----

}  // namespace peer
}  // namespace tavrin
