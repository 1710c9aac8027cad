#include "Peer/MediaObjectFactory.h"

#include "Peer/CommonObjectFactory.h"
#include "Peer/PipelineObjectFactory.h"
#include "Peer/RtcpObjectFactory.h"
#include "Peer/RtpObjectFactory.h"
#include "Peer/SdpObjectFactory.h"
#include "Peer/WebrtcObjectFactory.h"

// ---- includes: shared services ----
// ---- includes: source builders ----
// ---- includes: pipelines and publishing ----
// ---- includes: streams, stages, DVR and HLS ----
#include "Common/Environment/PathNormalizer.h"
#include "Common/Generic/TrivialFactory.h"
#include "Common/Http/HttpRequestBuilder.h"
#include "Common/Logging/Logger.h"
#include "Common/Memory/BitReader.h"
#include "Common/Memory/FileBufferReaderWriterFactory.h"
#include "Common/Threading/ConcurrentDispatcherFactory.h"
#include "Common/Threading/DispatcherFactory.h"
#include "Media/ArchivePipelineFactory.h"
#include "Media/ArchiveRequestHandler.h"
#include "Media/Audio/SilenceAudioSignalGeneratorFactory.h"
#include "Media/CompositionManager.h"
#include "Media/Converter/AudioConverter.h"
#include "Media/Converter/DefaultStreamConversionStrategyManager.h"
#include "Media/DVR/ChunkFlingerBuilder.h"
#include "Media/DVR/ChunkMediaStreamFactory.h"
#include "Media/DVR/ChunkReadyGateBuilder.h"
#include "Media/DVR/ChunkServerFactory.h"
#include "Media/DVR/DvrSectionFactory.h"
#include "Media/DVR/DvrSegmentFactory.h"
#include "Media/DVR/HLS/HlsStreamFactory.h"
#include "Media/InvalidRtpTimeStampDetectorFactory.h"
#include "Media/Stream/ProcessedStreamSdpMediaBuilder.h"
#include "Media/Stream/Switching/Groups/GroupSwitchStateFactory.h"
#include "Media/Stream/Switching/Groups/GroupSwitchSynchronizerFactory.h"
#include "Media/Stream/Switching/Groups/GroupTimeStampCalculationStrategyFactory.h"
#include "Media/Stream/Switching/SwitchingStreamOriginFactory.h"
#include "Media/Stream/Switching/SwitchingStreamOriginManager.h"
#include "Media/Stream/Transcoder/AudioFactory.h"
#include "Media/Stream/Transcoder/Factory.h"
#include "Media/Stream/Transcoder/Manager.h"
#include "Media/Stream/Transcoder/VideoFactory.h"
#include "Media/Stream/Transcoder/WebrtcFactory.h"
#include "Media/Stream/UriStreamFactory.h"
#include "Media/TranscodingDestinationPipelineHeadFactory.h"
#include "Media/TranscodingMediaProtocolResolver.h"
#include "Media/Video/CompositionFactory.h"
#include "Media/Video/CompositionStrategyFactory.h"
#include "Media/Video/GolombCodeReader.h"
#include "Media/Video/H264BitStreamParser.h"
#include "Media/Video/H264EmulationPreventionByteSkippingBitDecoder.h"
#include "Media/Video/VideoCompositionFiltersFactory.h"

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

void MediaObjectFactory::CreateSharedServices() {}

void MediaObjectFactory::CreateDeviceEnumerationReadersAndParsers() {}

void MediaObjectFactory::CreateRenderDeviceAndSynchronizationServices() {}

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

void MediaObjectFactory::CreateConversionTranscodingArchivingAndComposition() {
    const CommonObjectFactory& common = *commonObjectFactory_;
    const PipelineObjectFactory& pipeline = *pipelineObjectFactory_;
    const SdpObjectFactory& sdp = *sdpObjectFactory_;
    const WebrtcObjectFactory& webrtc = *webrtcObjectFactory_;

    {
        auto audioConverter = std::make_shared<media::converter::AudioConverter>(
            common.disposableFactory_, pipeline.payloadFactory_, common.bufferFactory_,
            pipeline.payloadPipelineFactory_, payloadPipelineRenderDeviceFactory_, common.eventHandlerFactory_,
            logger_);
        auto strategyLookup = std::make_shared<media::converter::DefaultStreamConversionStrategyManager>(
            webrtc.streamManager_, webrtc.streamAdapterFactory_, webrtc.threadDispatchedStreamManager_,
            common.disposableFactory_, sdp.sdpStringReaderWriter_, common.timeProvider_, pipeline.payloadFactory_,
            senderReportPipelineFactory_, rtcpObjectFactory_->bitRateControllerFactory_,
            rtcpObjectFactory_->bitRateLimitationMonitorFactory_, common.bufferFactory_, common.eventHandlerFactory_,
            videoPipelineBuilderFactory_, audioPipelineBuilderFactory_, audioConverter,
            pipeline.payloadPipelineFactory_, payloadPipelineRenderDeviceFactory_, payloadPipelineParametersFactory_,
            payloadPipelineObserverFactory_, logger_);
        auto protocolResolver = std::make_shared<media::TranscodingMediaProtocolResolver>();
        transcodingDestinationPipelineHeadFactory_ = std::make_shared<media::TranscodingDestinationPipelineHeadFactory>(
            strategyLookup, common.disposableFactory_, webrtc.destinationPipelineHeadFactory_,
            senderReportPipelineFactory_, protocolResolver);
    }

    processedStreamSdpMediaBuilderFactory_ = std::make_shared<generic::TrivialFactory<
        media::stream::ProcessedStreamSdpMediaBuilder, media::stream::ProcessedStreamSdpMediaBuilder,
        meta::TypeList<std::shared_ptr<random::AlphaNumericRandomStringGenerator>,
                       std::shared_ptr<protocol::sdp::SdpAttributeValueFactory>,
                       std::shared_ptr<protocol::sdp::SdpDefaultBuilderUtilities>,
                       std::shared_ptr<protocol::sdp::SdpMediaBuilderFactory>>,
        meta::TypeList<>>>(sdp.alphaNumericRandomStringGenerator_, sdp.sdpAttributeValueFactory_,
                           sdp.sdpDefaultBuilderUtilities_, sdp.sdpMediaBuilderFactory_);
    processedStreamFactory_ = CreateProcessedStreamFactory();

    {
        auto videoFactory = std::make_shared<media::stream::transcoder::VideoFactory>(
            processedStreamFactory_, webrtc.streamFactory_, common.disposableFactory_, pipeline.payloadPipelineFactory_,
            payloadPipelineParametersFactory_, sdp.sdpBuilderFactory_, sdp.sdpAttributeValueFactory_,
            sdp.sdpLineFactory_, sdp.ssrcGenerator_, common.logger_);
        auto audioFactory = std::make_shared<media::stream::transcoder::AudioFactory>(
            processedStreamFactory_, webrtc.streamFactory_, common.disposableFactory_, pipeline.payloadPipelineFactory_,
            payloadPipelineParametersFactory_, sdp.sdpBuilderFactory_, sdp.sdpAttributeValueFactory_,
            sdp.sdpLineFactory_, sdp.ssrcGenerator_, common.logger_);
        transcoderFactory_ = std::make_shared<media::stream::transcoder::Factory>(videoFactory, audioFactory);
    }
    webrtcTranscoderFactory_ = std::make_shared<media::stream::transcoder::WebrtcFactory>(transcoderFactory_, logger_);
    transcoderManager_ =
        std::make_shared<media::stream::transcoder::Manager>(webrtc.streamManager_, transcoderFactory_);

    {
        auto silenceGeneratorFactory =
            std::make_shared<media::audio::SilenceAudioSignalGeneratorFactory>(common.bufferFactory_);
        auto invalidTimeStampDetectorFactory = std::make_shared<media::InvalidRtpTimeStampDetectorFactory>();
        auto compositionFiltersFactory = std::make_shared<media::video::VideoCompositionFiltersFactory>(
            codecFiltersFactory_, pipeline.payloadPipelineFactory_, common.bufferFactory_, pipeline.payloadFactory_,
            pipeline.controlPacketFactory_, common.timeProvider_, pipeline.producerConsumerThreadFilterBuilderFactory_,
            pipeline.payloadDurationDetectionStrategyFactory_, mpegTsPacketReader_, ancillaryDataManagerFactory_,
            common.logger_);
        auto archivePipelineFactory = std::make_shared<media::ArchivePipelineFactory>(
            common.bufferFactory_, pipeline.payloadFactory_, pipeline.payloadPipelineFactory_,
            payloadPipelineRenderDeviceFactory_, pipeline.keyFrameRequestThrottlingPayloadFilterFactory_,
            pipeline.controlPacketFactory_, common.timeProvider_, pipeline.producerConsumerThreadFilterBuilderFactory_,
            timerFactory_, mediaTimerFactory_, common.disposableFactory_, common.eventHandlerFactory_,
            common.observableFactory_, audioConverterBuilderFactory_, silenceGeneratorFactory,
            common.randomNumberGeneratorFactory_, invalidTimeStampDetectorFactory, compositionFiltersFactory,
            common.intervalExponentialMovingAverageFactory_, pipeline.payloadDurationDetectionStrategyFactory_,
            synchronizationServiceBuilderFactory_, clockRateResolverFactory_);
        archiveRequestHandler_ = std::make_shared<media::ArchiveRequestHandler>(
            std::make_shared<environment::PathNormalizer>(), webrtc.streamManager_, archivePipelineFactory,
            common.disposableFactory_, transcoderFactory_);
    }

    compositionFactory_ = std::make_shared<media::video::CompositionFactory>(
        std::make_shared<media::video::CompositionStrategyFactory>(pipeline.payloadFactory_, common.bufferFactory_),
        processedStreamFactory_, pipeline.payloadPipelineFactory_, pipeline.payloadFactory_,
        common.eventHandlerFactory_, common.timeProvider_, pipeline.controlPacketFactory_, sdpObjectFactory_,
        common.bufferFactory_, common.logger_);
    compositionManager_ = std::make_shared<media::CompositionManager>(compositionFactory_);
}

void MediaObjectFactory::CreateSwitchingAndUriStreams() {
    const CommonObjectFactory& common = *commonObjectFactory_;
    const PipelineObjectFactory& pipeline = *pipelineObjectFactory_;
    const SdpObjectFactory& sdp = *sdpObjectFactory_;
    const RtpObjectFactory& rtp = *rtpObjectFactory_;
    const WebrtcObjectFactory& webrtc = *webrtcObjectFactory_;

    {
        auto switchingLogger = std::make_shared<logging::Logger>("Switching", boost::none, false);
        auto groupLogger = std::make_shared<logging::Logger>("Switching:Group", boost::none, false);
        auto timeStampCalculationStrategyFactory =
            std::make_shared<media::stream::switching::groups::GroupTimeStampCalculationStrategyFactory>(groupLogger);
        auto switchStateFactory = std::make_shared<media::stream::switching::groups::GroupSwitchStateFactory>();
        auto switchSynchronizerFactory =
            std::make_shared<media::stream::switching::groups::GroupSwitchSynchronizerFactory>(
                common.observableFactory_, switchStateFactory, groupLogger);
        switchingStreamOriginFactory_ = std::make_shared<media::stream::switching::SwitchingStreamOriginFactory>(
            processedStreamFactory_, webrtc.streamFactory_, webrtc.threadDispatchedStreamManager_,
            common.eventHandlerFactory_, common.singleRegistrationEventHandlerFactory_, common.disposableFactory_,
            common.bufferFactory_, pipeline.payloadFactory_, common.timeProvider_, sdpObjectFactory_,
            pipeline.payloadPipelineFactory_, payloadPipelineParametersFactory_, sdp.ssrcGenerator_,
            common.timeProvider_, rtp.fecMessageReader_, rtp.fecMessageFactory_, rtp.fecPayloadGenerator_,
            rtp.rtpHeaderReaderFactory_, rtp.extendedPayloadBuilderFactory_, rtp.rtpHeaderExtensionBuilderFactory_,
            timeStampCalculationStrategyFactory, switchingGroupInputStreamRegistry_, switchSynchronizerFactory,
            switchingLogger);
    }
    switchingStreamOriginManager_ = std::make_shared<media::stream::switching::SwitchingStreamOriginManager>(
        webrtc.streamManager_, switchingStreamOriginFactory_);

    uriStreamFactory_ = std::make_shared<media::stream::UriStreamFactory>(
        webrtc.streamManager_, common.disposableFactory_, uriMediaSourceReaderFactory_, mediaFrameReaderWorkerFactory_,
        sdp.ssrcGenerator_, sdp.alphaNumericRandomStringGenerator_, sdp.sdpStringReaderWriter_);
    uriStreamRegistry_ =
        std::make_shared<container::ResourceRegistry<media::stream::UriStream, media::stream::UriStreamIdentifier>>();
}

void MediaObjectFactory::CreateStreamProcessingStageRegistriesAndDvrFactories() {
    namespace exporting = media::stream::exporting;
    const CommonObjectFactory& common = *commonObjectFactory_;
    const PipelineObjectFactory& pipeline = *pipelineObjectFactory_;
    const SdpObjectFactory& sdp = *sdpObjectFactory_;
    const WebrtcObjectFactory& webrtc = *webrtcObjectFactory_;

    packagerFactoryRegistry_ = MakeRegistry(std::make_shared<exporting::PackagerFactory>(
        sdp.alphaNumericRandomStringGenerator_, common.bufferFactory_, common.disposableFactory_, common.timeProvider_,
        processedStreamFactory_, codecFiltersFactory_, payloadPipelineParametersFactory_, sdp.sdpStringReaderWriter_,
        sdp.ssrcGenerator_, sdp.sdpBuilderFactory_, webrtc.streamManager_, pipeline.payloadFactory_,
        pipeline.payloadPipelineFactory_, pipeline.controlPacketFactory_, mediaTimerFactory_,
        common.eventHandlerFactory_));
    exporterFactoryRegistry_ = MakeRegistry(std::make_shared<exporting::ExporterFactory>(
        processedStreamFactory_, pipeline.payloadPipelineFactory_, payloadPipelineParametersFactory_,
        webrtc.streamManager_, common.bufferFactory_, common.disposableFactory_, common.timeProvider_));
    muxerFactoryRegistry_ = MakeRegistry(std::make_shared<exporting::MuxerFactory>(
        processedStreamFactory_, codecFiltersFactory_, pipeline.payloadPipelineFactory_,
        payloadPipelineParametersFactory_, sdp.sdpStringReaderWriter_, webrtc.streamManager_, sdp.ssrcGenerator_,
        sdp.alphaNumericRandomStringGenerator_, sdp.sdpBuilderFactory_, common.bufferFactory_,
        common.disposableFactory_, common.timeProvider_, pipeline.payloadFactory_,
        pipeline.producerConsumerThreadFilterBuilderFactory_, synchronizationServiceBuilderFactory_));
    demuxerFactoryRegistry_ = MakeRegistry(std::make_shared<exporting::DemuxerFactory>(
        processedStreamFactory_, pipeline.payloadPipelineFactory_, sdp.sdpStringReaderWriter_, webrtc.streamManager_,
        sdp.ssrcGenerator_, sdp.alphaNumericRandomStringGenerator_, common.bufferFactory_, common.disposableFactory_,
        pipeline.payloadFactory_, pipeline.controlPacketFactory_, mpegTsPacketReader_));
    {
        auto parserLogger = std::make_shared<logging::Logger>("Depackager", boost::none, false);
        std::shared_ptr<memory::IBitDecoder> decoder =
            std::make_shared<media::video::H264EmulationPreventionByteSkippingBitDecoder>();
        auto bitReader = std::make_shared<memory::BitReader>(parserLogger, decoder);
        auto golombCodeReader = std::make_shared<media::video::GolombCodeReader>(parserLogger, decoder);
        auto parserFactory = std::make_shared<
            generic::TrivialFactory<media::video::H264BitStreamParser, media::video::H264BitStreamParser,
                                    meta::TypeList<std::shared_ptr<logging::Logger>, std::shared_ptr<memory::BitReader>,
                                                   std::shared_ptr<media::video::GolombCodeReader>>,
                                    meta::TypeList<>>>(parserLogger, bitReader, golombCodeReader);
        depackagerFactoryRegistry_ = MakeRegistry(std::make_shared<exporting::DepackagerFactory>(
            common.bufferFactory_, common.disposableFactory_, processedStreamFactory_, codecFiltersFactory_,
            payloadPipelineParametersFactory_, sdp.ssrcGenerator_, webrtc.streamManager_, pipeline.payloadFactory_,
            pipeline.controlPacketFactory_, pipeline.payloadPipelineFactory_, h264AnnexBParsingIteratorFactory_,
            parserFactory, sdp.sdpBuilderFactory_, processedStreamSdpMediaBuilderFactory_, common.timeProvider_));
    }
    prePostRollFlaggerFactoryRegistry_ = MakeRegistry(std::make_shared<exporting::PrePostRollFlaggerFactory>(
        sdp.ssrcGenerator_, webrtc.streamManager_, common.bufferFactory_, common.disposableFactory_,
        processedStreamFactory_, pipeline.payloadFactory_, pipeline.payloadPipelineFactory_, sdp.sdpBuilderFactory_,
        sdp.sdpAdjuster_, common.observableFactory_));
    preRollDecoderFactoryRegistry_ = MakeRegistry(std::make_shared<exporting::PreRollDecoderFactory>(
        sdp.ssrcGenerator_, webrtc.streamManager_, common.bufferFactory_, common.disposableFactory_,
        processedStreamFactory_, pipeline.payloadFactory_, pipeline.payloadPipelineFactory_, sdp.sdpBuilderFactory_,
        sdp.sdpAdjuster_, codecFiltersFactory_, processedStreamSdpMediaBuilderFactory_));
    timeStampSplicerFactoryRegistry_ = MakeRegistry(std::make_shared<exporting::TimeStampSplicerFactory>(
        sdp.ssrcGenerator_, webrtc.streamManager_, common.bufferFactory_, common.disposableFactory_,
        processedStreamFactory_, pipeline.payloadFactory_, pipeline.controlPacketFactory_,
        pipeline.payloadPipelineFactory_, sdp.sdpBuilderFactory_, sdp.sdpAdjuster_, common.timeProvider_,
        common.observableFactory_));
    importerFactoryRegistry_ = MakeRegistry(std::make_shared<exporting::ImporterFactory>(
        sdp.alphaNumericRandomStringGenerator_, common.disposableFactory_, common.timeProvider_,
        processedStreamFactory_, sdp.sdpStringReaderWriter_, sdp.ssrcGenerator_, webrtc.streamManager_,
        pipeline.payloadFactory_, pipeline.payloadPipelineFactory_, payloadPipelineRenderDeviceFactory_,
        std::make_shared<memory::FileBufferReaderWriterFactory>(
            std::const_pointer_cast<memory::BufferFactory>(common.bufferFactory_)),
        pipeline.controlPacketFactory_, common.threadFactory_, common.eventHandlerFactory_, common.observableFactory_));
    rateRegulatorFactoryRegistry_ = MakeRegistry(std::make_shared<exporting::RateRegulatorFactory>(
        common.disposableFactory_, processedStreamFactory_, payloadPipelineParametersFactory_, sdp.ssrcGenerator_,
        webrtc.streamManager_, pipeline.payloadFactory_, pipeline.payloadPipelineFactory_, sdp.sdpBuilderFactory_,
        pipeline.producerConsumerThreadFilterBuilderFactory_, sdp.sdpAdjuster_, common.timeProvider_,
        common.observableFactory_));

    auto chunkFlingerBuilderFactory = std::make_shared<generic::TrivialFactory<
        media::dvr::ChunkFlingerBuilder, media::dvr::ChunkFlingerBuilder,
        meta::TypeList<std::shared_ptr<const disposable::DisposableFactory>,
                       std::shared_ptr<observable::ObservableFactory>, std::shared_ptr<environment::ITimeProvider>,
                       std::shared_ptr<logging::Logger>>,
        meta::TypeList<>>>(common.disposableFactory_, common.observableFactory_, common.timeProvider_, logger_);
    auto chunkReadyGateBuilderFactory = std::make_shared<generic::TrivialFactory<
        media::dvr::ChunkReadyGateBuilder, media::dvr::ChunkReadyGateBuilder,
        meta::TypeList<std::shared_ptr<const disposable::DisposableFactory>,
                       std::shared_ptr<observable::ObservableFactory>, std::shared_ptr<environment::ITimeProvider>,
                       std::shared_ptr<const math::IntervalExponentialMovingAverageFactory>,
                       std::shared_ptr<logging::Logger>>,
        meta::TypeList<>>>(common.disposableFactory_, common.observableFactory_, common.timeProvider_,
                           common.intervalExponentialMovingAverageFactory_, logger_);
    auto chunkMediaStreamFactory = std::make_shared<media::dvr::ChunkMediaStreamFactory>(
        importerFactoryRegistry_->GetFactory(), demuxerFactoryRegistry_->GetFactory(),
        depackagerFactoryRegistry_->GetFactory(), prePostRollFlaggerFactoryRegistry_->GetFactory(),
        preRollDecoderFactoryRegistry_->GetFactory(), timeStampSplicerFactoryRegistry_->GetFactory(),
        rateRegulatorFactoryRegistry_->GetFactory(), webrtc.mediaStreamFactory_, common.disposableFactory_,
        common.observableFactory_);
    chunkServerFactory_ = std::make_shared<media::dvr::ChunkServerFactory>(
        common.observableFactory_, common.disposableFactory_, common.timeProvider_, mediaTimerFactory_, logger_);
    auto dvrSectionFactory =
        std::make_shared<media::dvr::DvrSectionFactory>(chunkFlingerBuilderFactory, chunkServerFactory_, logger_);
    dvrSegmentFactory_ = std::make_shared<media::dvr::DvrSegmentFactory>(
        common.observableFactory_, common.disposableFactory_, chunkMediaStreamFactory, dvrSectionFactory,
        chunkReadyGateBuilderFactory, common.dispatcherFactory_, mediaTimerFactory_, logger_);

    auto httpRequestBuilderFactory = std::make_shared<generic::TrivialFactory<
        http::HttpRequestBuilder, http::HttpRequestBuilder,
        meta::TypeList<std::shared_ptr<network::ITimerFactory>, std::shared_ptr<const http::HttpSessionBuilderFactory>,
                       std::shared_ptr<const http::ISslContext>, std::shared_ptr<const http::DecoderFactory>,
                       std::shared_ptr<const http::EncoderFactory>>,
        meta::TypeList<>>>(mediaTimerFactory_, common.httpSessionBuilderFactory_, common.sslContext_,
                           common.decoderFactory_, common.encoderFactory_);
    hlsStreamFactory_ = std::make_shared<media::dvr::hls::HlsStreamFactory>(
        common.backoffDelayCalculatorFactory_, httpRequestBuilderFactory, common.httpSessionBuilderFactory_,
        common.httpSessionCacheBuilderFactory_, common.observableFactory_, common.disposableFactory_,
        common.concurrentDispatcherFactory_, logger_);
}

// ---- end of streams, stages, DVR and HLS ----

}  // namespace peer
}  // namespace tavrin
