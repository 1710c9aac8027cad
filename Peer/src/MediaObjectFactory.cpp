/*
 * Builds and holds the media side of a peer: device enumeration, capture and render pipelines,
 * publishing, transcoding, switching, archiving and DVR. The constructor does the work as a fixed
 * series of steps that pass results on through members, so a step can read only what earlier steps
 * have stored. Two small structs carry results that are needed just for publishing and rendering.
 * Some members are set twice: null versions give way to platform ones, and the processed stream
 * factory is rebuilt once its last input exists.
 */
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
#include "Protocol/Rtcp/SenderReportPipelineFactory.h"
// ---- includes: source builders ----
#include "Media/Apple/AvFoundationCaptureDeviceEnumerator.h"
#include "Media/Apple/AvPlayerRenderDeviceBuilder.h"
#include "Media/Audio/Apple/AppleAudioPayloadToNativeFrameConverterStrategy.h"
#include "Media/Audio/Apple/AppleNativeFrameToAudioPayloadConverterStrategy.h"
#include "Media/Audio/Apple/CoreAudioRenderDeviceBuilder.h"
#include "Media/Audio/Apple/CoreAudioResamplerBuilder.h"
#include "Media/Audio/Apple/CoreAudioSourceBuilder.h"
#include "Media/Audio/Apple/CoreAudioVpioSourceRendererFactory.h"
#include "Media/Audio/Apple/IosAudioSession.h"
#include "Media/Audio/AudioTestSignalGeneratorFactory.h"
#include "Media/Audio/CompositeAudioSourceBuilderFactoryBuilder.h"
#include "Media/Audio/DeckLinkAudioSourceBuilder.h"
#include "Media/Audio/NielsenWatermarkExtractorFactory.h"
#include "Media/Audio/NullAudioConverterBuilder.h"
#include "Media/Audio/NullAudioRenderDeviceBuilder.h"
#include "Media/Audio/NullAudioSourceBuilder.h"
#include "Media/Audio/SyntheticAudioSourceBuilder.h"
#include "Media/Audio/UriAudioSourceBuilder.h"
#include "Media/MpegTs/MpegTsDemultiplexerToRtpProcessingFilterFactory.h"
#include "Media/MpegTs/MpegTsSocketAudioSourceBuilder.h"
#include "Media/MpegTs/MpegTsSocketMediaSourceBuilder.h"
#include "Media/MpegTs/MpegTsSocketMediaSourceBuilderProvider.h"
#include "Media/MpegTs/MpegTsSocketMediaSourceProvider.h"
#include "Media/MpegTs/MpegTsSocketVideoSourceBuilder.h"
#include "Media/NativeFrameProcessorFilterFactory.h"
#include "Media/NullNativeFrameToPayloadConverterStrategy.h"
#include "Media/NullPayloadToNativeFrameConverterStrategy.h"
#include "Media/Stream/Source/Synthetic/SyntheticSourceStreamFactory.h"
#include "Media/Video/Apple/AppleVideoRenderDeviceBuilder.h"
#include "Media/Video/Apple/AvFoundationVideoSourceBuilder.h"
#include "Media/Video/CompositeVideoSourceBuilderFactoryBuilder.h"
#include "Media/Video/DeckLinkVideoSourceBuilder.h"
#include "Media/Video/GolombCodeReader.h"
#include "Media/Video/H264BitStreamParser.h"
#include "Media/Video/H264EmulationPreventionByteSkippingBitDecoder.h"
#include "Media/Video/NullVideoRenderDeviceBuilder.h"
#include "Media/Video/NullVideoSourceBuilder.h"
#include "Media/Video/StrobeVideoPayloadProviderFactory.h"
#include "Media/Video/SyntheticVideoSourceBuilder.h"
#include "Media/Video/UriVideoSourceBuilder.h"

#include "Common/Generic/TrivialFactory.h"
#include "Common/Memory/BitReader.h"
#include "Common/Network/AncillaryDataOptions.h"
#include "Common/Network/SocketBufferReaderWriterFactory.h"
#include "Common/Network/UdpSocketOptions.h"
// ---- includes: pipelines and publishing ----
#include "Common/Generic/TrivialFactory.h"
#include "Common/Threading/DispatcherFactory.h"
#include "Media/Audio/AudioMuteStrategy.h"
#include "Media/Audio/AudioPipelineBuilder.h"
#include "Media/Audio/SilenceAudioSignalGeneratorFactory.h"
#include "Media/Audio/SpliceWithTruncateOverlapHandlingStrategy.h"
#include "Media/Audio/ZeroFillGapHandlingStrategyFactory.h"
#include "Media/GapAllowingStrategyFactory.h"
#include "Media/IntensityDetectionStrategyFactory.h"
#include "Media/InvalidRtpTimeStampDetectorFactory.h"
#include "Media/MediaCapturePipelineBuilderFactory.h"
#include "Media/MediaRenderPipelineBuilderFactory.h"
#include "Media/MediaSourcePublisher.h"
#include "Media/MediaStreamPublisherFactory.h"
#include "Media/MediaStreamRenderPipelineFactory.h"
#include "Media/MediaStreamSourceFactory.h"
#include "Media/MonitorFilterFactory.h"
#include "Media/MonitorFilterStateFactory.h"
#include "Media/MuteStrategyFactory.h"
#include "Media/OverlapAllowingStrategy.h"
#include "Media/PayloadPipelineParametersFactory.h"
#include "Media/ProcessedStreamFactory.h"
#include "Media/PublishingMediaSourceFactory.h"
#include "Media/Video/Apple/AppleH264StrategyFactory.h"
#include "Media/Video/Apple/AppleNativeFrameToVideoPayloadConverterStrategy.h"
#include "Media/Video/Apple/AppleVideoPayloadToNativeFrameConverterStrategy.h"
#include "Media/Video/CodecFiltersFactory.h"
#include "Media/Video/ColorSpaceEnsuringVideoPayloadProviderFactory.h"
#include "Media/Video/FragmentMarkerGeneratorFilterFactory.h"
#include "Media/Video/SingleColorVideoPayloadProviderFactory.h"
#include "Media/Video/VideoMuteStrategy.h"
#include "Media/Video/VideoPipelineBuilder.h"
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

#include <mutex>

namespace tavrin {
namespace peer {
namespace {

// A factory that makes a new TObject, as TInterface, from the values given here on every Create.
template <typename TObject, typename TInterface, typename... Values>
std::shared_ptr<generic::IFactory<TInterface, meta::TypeList<>>> TrivialFactoryOf(const Values&... values) {
    // Values is deduced from the static type of each argument, and that exact type enters the type
    // list the factory is built with. Callers therefore settle the type before the call, for
    // instance by declaring a local as a pointer to an interface or by spelling out a shared_ptr
    // to const. The second type list is empty, so Create takes no arguments. A factory whose
    // Create needs some has to be written out in full, as is done for
    // idealContentHeightCalculatorFactory_.
    return std::make_shared<generic::TrivialFactory<TObject, TInterface, meta::TypeList<Values...>, meta::TypeList<>>>(
        values...);
}

// H.264 bit stream parsers that share one emulation-prevention decoder, and through it one bit
// reader and one Golomb code reader.
std::shared_ptr<generic::IFactory<media::video::H264BitStreamParser, meta::TypeList<>>>
CreateH264BitStreamParserFactory(const std::shared_ptr<logging::Logger>& logger) {
    // These objects are made once per call of this function, not once per parser, so any position
    // or buffer they keep is common to all parsers from one factory. A second call gives an
    // independent set: the MPEG-TS socket sources and the depackager stage each make their own
    // call and share no decoder.
    const std::shared_ptr<memory::IBitDecoder> decoder =
        std::make_shared<media::video::H264EmulationPreventionByteSkippingBitDecoder>();
    return TrivialFactoryOf<media::video::H264BitStreamParser, media::video::H264BitStreamParser>(
        logger, std::make_shared<memory::BitReader>(logger, decoder),
        std::make_shared<media::video::GolombCodeReader>(logger, decoder));
}

}  // namespace

// Everything is built eagerly, so the six object factories must be non-null and must already hold
// the services read in the steps below. ancillaryDataOptions is dereferenced too. The timer
// factories, deckLinkMediaSourceOptions and the MPEG-TS address provider are passed on without
// being looked into. The initialiser list stores the arguments before the body runs, which is what
// lets the steps work from members.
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
    // Comes first because the later steps take logger_, the payload pipeline render device factory
    // and the device id strategy from it. The very next step already needs the device id strategy
    // for both registries.
    CreateSharedServices();
    CreateSourceBuilderRegistries();
    // Has to precede the render and synchronisation step, which takes clockRateResolverFactory_,
    // and the platform step, which takes sourceDeviceEnumerator_ and
    // mediaFrameReaderWorkerFactory_. Swapping the calls would still compile, but null pointers
    // would be handed over without any complaint at this point.
    CreateDeviceEnumerationReadersAndParsers();
    CreateRenderDeviceAndSynchronizationServices();
    // Runs after the null player and filter factories are stored, since it overwrites them; in the
    // reverse order the null versions would win. It also supplies the video converter strategy
    // that the codec filters take and the audio converter builder that the audio pipelines and one
    // of the audio sources take.
    CreateAppleSpecificFactories();
    // Synthetic builders have to be registered before CreateSourceBuilderFactories turns the
    // registries into finished factories, so this stays above that call. Without the flag, this
    // class registers nothing under MediaSourceType::Synthetic.
    if (useSyntheticMediaSources_) {
        RegisterSyntheticSourceBuilders();
    }
    // Makes the first of two processed stream factories. The steps form a circle: the source
    // builders need a processed stream factory, the publishing step needs the source builders, and
    // the payload pipeline parameters factory, which a complete processed stream factory takes, is
    // made only in the publishing step. Building the factory once early and once more later breaks
    // that circle.
    CreateCodecFiltersAndFirstProcessedStreamFactory();
    const SourceBuilderFactories sourceBuilderFactories =
        CreateSourceBuilderFactories(mpegTsSocketMediaSourceAddressProvider);
    CreatePipelineAndPublishingFactories(sourceBuilderFactories);
    // Replaces the processed stream factory partway through, so the switching step and the stage
    // registries must stay below this call to receive the complete one.
    CreateConversionTranscodingArchivingAndComposition();
    CreateSwitchingAndUriStreams();
    CreateSyntheticSourceStreamFactory();
    CreateStreamProcessingStageRegistriesAndDvrFactories();
}

// Nothing is shut down explicitly; the members are simply released. The language does that in the
// reverse order of their declaration in the class, which need not be the reverse of the order in
// which the constructor steps filled them.
MediaObjectFactory::~MediaObjectFactory() = default;

// ---- shared services ----

void MediaObjectFactory::CreateSharedServices() {
    const CommonObjectFactory& common = *commonObjectFactory_;
    logger_ = std::make_shared<logging::Logger>("Media", boost::none, false);
    payloadPipelineObserverFactory_ =
        std::make_shared<media::PayloadPipelineObserverFactory>(common.dispatcherFactory_, common.eventHandlerFactory_);
    payloadPipelineRenderDeviceFactory_ = std::make_shared<media::PayloadPipelineRenderDeviceFactory>(logger_);
    // Created before the device enumerator and the source builders, and held in a member so that
    // it stays with this factory rather than ending with this step.
    mediaContext_ = media::MediaContext::CreateMediaContext(
        {media::MediaContextOption::RequireDeviceRendering, media::MediaContextOption::InitializeMediaSubsystem});
    drawingPrimitiveFactory_ = std::make_shared<media::video::DrawingPrimitiveFactory>();
    deviceIdCompositionStrategy_ = std::make_shared<media::DeviceIdCompositionStrategy>();
    // Gets the same flag that decides in the constructor whether synthetic source builders are
    // registered, so listing devices and building sources are switched together. Keep the two uses
    // in step when the flag changes.
    captureDeviceEnumeratorFactory_ = std::make_shared<media::CaptureDeviceEnumeratorFactory>(
        deviceIdCompositionStrategy_, useSyntheticMediaSources_);
}

void MediaObjectFactory::CreateDeviceEnumerationReadersAndParsers() {
    const CommonObjectFactory& common = *commonObjectFactory_;
    const PipelineObjectFactory& pipeline = *pipelineObjectFactory_;
    // Used by the audio source and renderer factory in the platform step. The camera builder does
    // not take this enumerator; it is given an AvFoundationCaptureDeviceEnumerator of its own.
    sourceDeviceEnumerator_ = captureDeviceEnumeratorFactory_->CreateSourceDeviceEnumerator();
    // One packet reader is shared by the MPEG-TS socket source builders, the video composition
    // filters and the demuxer stage. Any state it keeps is therefore common to these users, which
    // matters if they run on different threads.
    mpegTsPacketReader_ = std::make_shared<media::mpegts::parsing::PacketReader>(logger_);
    ancillaryDataManagerFactory_ = std::make_shared<media::AncillaryDataManagerFactory>(
        common.timeProvider_, common.bufferFactory_, common.producerConsumerThreadFactory_, ancillaryDataOptions_,
        logger_);
    mediaFrameReaderWorkerFactory_ =
        std::make_shared<const media::MediaFrameReaderWorkerFactory>(common.timeProvider_, common.threadFactory_);
    nativeRenderLayerReferenceFactory_ = std::make_shared<media::video::NativeRenderLayerReferenceFactory>();
    // This generic builder factory stays a null one, as no later step assigns the member again.
    // The null video factory below has a member of its own, so it remains available after the
    // platform step stores its builder in videoRenderDeviceBuilderFactory_.
    renderDeviceBuilderFactory_ = TrivialFactoryOf<media::NullRenderDeviceBuilder, media::IRenderDeviceBuilder>();
    nullVideoRenderDeviceBuilderFactory_ =
        TrivialFactoryOf<media::video::NullVideoRenderDeviceBuilder, media::video::IVideoRenderDeviceBuilder>(
            common.eventHandlerFactory_, common.observableFactory_);
    playoutDelayOffsetControllerFactory_ = std::make_shared<media::playoutdelay::PlayoutDelayOffsetControllerFactory>(
        mediaTimerFactory_, common.timeProvider_, common.observableFactory_, logger_);
    latencyMonitorFactory_ =
        std::make_shared<media::LatencyMonitorFactory>(common.observableFactory_, common.disposableFactory_);
    // Three users read through this one factory: the Uri video source builder, the Uri audio
    // source builder and uriStreamFactory_. A change to its inputs reaches all of them.
    uriMediaSourceReaderFactory_ = std::make_shared<media::UriMediaSourceReaderFactory>(
        pipeline.payloadFactory_, pipeline.controlPacketFactory_, common.bufferFactory_, common.timeProvider_,
        common.processUtilities_, logger_);
    // Shared by the video and the audio source builder for the same device type. The image decoder
    // is made inline and stored in no member, so this factory is the only way to it from here.
    deckLinkMediaSourceReaderFactory_ = std::make_shared<media::DeckLinkMediaSourceReaderFactory>(
        pipeline.payloadFactory_, pipeline.controlPacketFactory_, common.bufferFactory_, common.timeProvider_,
        common.eventHandlerFactory_, common.threadFactory_, common.producerConsumerThreadFactory_,
        ancillaryDataOptions_, std::make_shared<media::image::BmpDecoder>(common.bufferFactory_), logger_);
    // Taken both by the MPEG-TS demultiplexer filter factory and by the depackager stage, which is
    // why it is a member although it is made long before either of them.
    h264AnnexBParsingIteratorFactory_ =
        std::make_shared<media::video::H264AnnexBParsingIteratorFactory>(common.bufferFactory_);
    using Calculator = media::video::IdealContentHeightCalculator;
    // Written out in full because Create takes arguments here. The first type list names what is
    // supplied now, the observable factory. The second names what each Create call must bring: two
    // dimensions observables, which have the same type and so can be swapped without a compile
    // error, and one aspect ratio mode observable.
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
    // The player builder and the two filter factories set here are null versions, so the members
    // are already usable after this step. CreateAppleSpecificFactories overwrites all three before
    // the publishing step reads the filters, and nothing in between passes the null ones on.
    playerRenderDeviceBuilderFactory_ =
        TrivialFactoryOf<media::NullPlayerRenderDeviceBuilder, media::IPlayerRenderDeviceBuilder>();
    // One factory per media type, even while both are null ones.
    videoNativeFrameProcessorFilterFactory_ =
        std::make_shared<media::NullNativeFrameProcessorFilterFactory>(common.disposableFactory_);
    audioNativeFrameProcessorFilterFactory_ =
        std::make_shared<media::NullNativeFrameProcessorFilterFactory>(common.disposableFactory_);
    // An RTCP object factory initialised without the pipeline services has no sender-report pipelines.
    std::shared_ptr<protocol::rtcp::SenderReportPipelineFactory> rtcpSenderReports =
        rtcpObjectFactory_->GetSenderReportPipelineFactory();
    // The replacement is built from this peer's subscription statistics and logs through the RTCP
    // logger, so its messages appear with the other RTCP ones. It stays in a local variable and is
    // not given back to the RTCP object factory, so code that asks that factory directly does not
    // get this object.
    if (!rtcpSenderReports) {
        rtcpSenderReports = protocol::rtcp::SenderReportPipelineFactory::Create(
            std::const_pointer_cast<memory::BufferFactory>(common.bufferFactory_), pipeline.payloadPipelineFactory_,
            pipeline.controlPacketFactory_, rtpObjectFactory_->rtpSubscriptionStatisticsManager_,
            common.disposableFactory_, common.timeProvider_, rtcpObjectFactory_->GetLogger());
    }
    // The conversion strategy lookup and the transcoding pipeline head factory both take this
    // object later. They therefore work from the same RTCP sender reports, whether those pipelines
    // were borrowed or made just above.
    senderReportPipelineFactory_ = std::make_shared<media::converter::SenderReportPipelineFactory>(
        webrtcObjectFactory_->streamAdapterFactory_, webrtcObjectFactory_->threadDispatchedStreamManager_,
        payloadPipelineRenderDeviceFactory_, common.disposableFactory_, common.eventHandlerFactory_, rtcpSenderReports);
    renderDeviceUtilities_ = std::make_shared<media::RenderDeviceUtilities>(
        common.eventHandlerFactory_, pipeline.payloadPipelineFactory_, payloadPipelineRenderDeviceFactory_);
    // The sender report monitor builder factory and the "MediaSynch" logger belong to this factory and
    // the builders it makes.
    synchronizationServiceBuilderFactory_ =
        TrivialFactoryOf<media::SynchronizationServiceBuilder, media::ISynchronizationServiceBuilder>(
            common.timeProvider_, pipeline.payloadFactory_, common.medianFactory_, common.rollingExtremumFactory_,
            common.observableFactory_, common.disposableFactory_,
            std::make_shared<media::SenderReportMonitorBuilderFactory>(common.timeProvider_), clockRateResolverFactory_,
            std::make_shared<logging::Logger>("MediaSynch", boost::none, false));
    // Needs the synchronisation service builder factory stored just above. There is one registry
    // per media object factory, and it goes to the switching stream origin factory, so the origins
    // made there refer to the same registry of group input streams.
    switchingGroupInputStreamRegistry_ =
        std::make_shared<media::stream::switching::groups::SwitchingGroupInputStreamRegistry>(
            synchronizationServiceBuilderFactory_, common.eventHandlerFactory_, common.observableFactory_,
            pipeline.payloadPipelineFactory_, pipeline.payloadFactory_,
            pipeline.payloadDurationDetectionStrategyFactory_, logger_);
}

// ---- end of shared services ----

// ---- source builders ----

void MediaObjectFactory::CreateSourceBuilderRegistries() {
    // The two registries are filled in stages: the platform step adds its audio and camera
    // builders, the optional synthetic step adds test sources, and CreateSourceBuilderFactories
    // adds the remaining types and then builds the result. They have to exist before the first of
    // these stages, and both need the device id strategy from the shared services.
    compositeVideoSourceBuilderFactoryBuilder_ =
        std::make_shared<media::video::CompositeVideoSourceBuilderFactoryBuilder>(deviceIdCompositionStrategy_);
    compositeAudioSourceBuilderFactoryBuilder_ =
        std::make_shared<media::audio::CompositeAudioSourceBuilderFactoryBuilder>(deviceIdCompositionStrategy_);
}

// The seam to the platform's media services, built over the Linux stand-ins of the platform: the
// audio session, graph, microphone and audio renderer; the native-frame converters; the camera, the
// sample-buffer display and the player.
void MediaObjectFactory::CreateAppleSpecificFactories() {
    // The order inside this method matters as well. The audio session comes first, then the
    // converter builder that takes it, then the combined source and renderer factory, and after
    // these the builders that take them. The native-frame filters follow the four converter
    // strategies for the same reason.
    const CommonObjectFactory& common = *commonObjectFactory_;
    const PipelineObjectFactory& pipeline = *pipelineObjectFactory_;

    // The platform audio session belongs to the process: SDK contexts alive at the same time share
    // the one session object, which allows a single live instance.
    const auto coreAudioLogger = std::make_shared<logging::Logger>("CoreAudio", boost::none, false);
    // Function-local statics are common to all instances in the process, which a member could not
    // be. The pointer is weak so that this function observes the session without owning it: the
    // last user to let go still ends its life.
    static std::mutex audioSessionMutex;
    static std::weak_ptr<media::audio::apple::IosAudioSession> liveAudioSession;
    std::shared_ptr<media::audio::apple::IosAudioSession> audioSession;
    {
        // Lookup, creation and storing share one lock; otherwise two constructors running at the
        // same time could both find no session and make one each. For example, context A finds the
        // pointer empty and creates the session, and context B locks the pointer and gets the same
        // object. After both have let go, context C finds an expired pointer and creates a new
        // session.
        std::lock_guard<std::mutex> lock(audioSessionMutex);
        audioSession = liveAudioSession.lock();
        if (!audioSession) {
            // The session is built with the factories of whichever context comes first. A context
            // that finds a live session contributes nothing to it, so its own event handler and
            // observable factories play no part in the session it uses.
            audioSession = std::make_shared<media::audio::apple::IosAudioSession>(
                common.eventHandlerFactory_, common.observableFactory_, coreAudioLogger);
            // Assigning to a weak pointer adds no owner. The local audioSession keeps the new
            // object alive until the end of this method; after that it lives through whoever took
            // the pointer below.
            liveAudioSession = audioSession;
        }
    }

    // Depends on the audio session and is in turn an input of the platform audio source and render
    // device, a further audio source builder, the audio pipeline builders and the archive
    // pipeline. All of them read this member while they are being wired up, so it has to be set
    // ahead of them.
    audioConverterBuilderFactory_ =
        TrivialFactoryOf<media::audio::apple::CoreAudioResamplerBuilder, media::audio::IAudioConverterBuilder>(
            common.bufferFactory_, pipeline.payloadFactory_, audioSession, coreAudioLogger);

    // One graph and one microphone source and audio renderer for every builder, made on first use.
    const auto sourceRendererFactory = std::make_shared<media::audio::apple::CoreAudioVpioSourceRendererFactory>(
        audioSession, deviceIdCompositionStrategy_, common.bufferFactory_, common.disposableFactory_,
        common.eventHandlerFactory_, pipeline.payloadFactory_, common.producerConsumerThreadFactory_,
        common.dispatcherFactory_, common.timeProvider_, sourceDeviceEnumerator_,
        common.applicationStatusChangeNotifier_, common.appPermissions_, common.observableFactory_, coreAudioLogger);

    // One factory serves both platform audio source types.
    const auto platformAudioSourceBuilderFactory =
        TrivialFactoryOf<media::audio::apple::CoreAudioSourceBuilder, media::audio::IAudioSourceBuilder>(
            common.bufferFactory_, pipeline.payloadFactory_, common.threadFactory_, common.timeProvider_,
            common.eventHandlerFactory_, pipeline.payloadPipelineFactory_, payloadPipelineRenderDeviceFactory_,
            audioConverterBuilderFactory_, sourceRendererFactory, coreAudioLogger);
    // The source type is the lookup key, and audio and video have separate registries.
    // AvFoundation can therefore lead to the microphone here and to the camera in the video
    // registry further down without a clash.
    compositeAudioSourceBuilderFactoryBuilder_
        ->WithBuilderFactoryForSourceType(media::MediaSourceType::CoreAudio, platformAudioSourceBuilderFactory)
        .WithBuilderFactoryForSourceType(media::MediaSourceType::AvFoundation, platformAudioSourceBuilderFactory);

    // Takes the same sourceRendererFactory as the audio source builder above. A second instance
    // would separate playback from capture, which are meant to work on one graph.
    audioRenderDeviceBuilderFactory_ =
        TrivialFactoryOf<media::audio::apple::CoreAudioRenderDeviceBuilder, media::audio::IAudioRenderDeviceBuilder>(
            common.eventHandlerFactory_, pipeline.payloadPipelineFactory_, payloadPipelineRenderDeviceFactory_,
            audioConverterBuilderFactory_, sourceRendererFactory, common.timeProvider_, coreAudioLogger);

    videoPayloadToNativeFrameConverterStrategyFactory_ =
        TrivialFactoryOf<media::video::apple::AppleVideoPayloadToNativeFrameConverterStrategy,
                         media::IPayloadToNativeFrameConverterStrategy>(common.bufferFactory_, pipeline.payloadFactory_,
                                                                        common.logger_);
    // The converter strategies form two pairs, one per medium, each with one direction to native
    // frames and one back to payloads. The audio and video versions of a direction have the same
    // factory type, so the compiler would accept an audio strategy in the video filter. Check the
    // names when editing the filter factories below.
    audioPayloadToNativeFrameConverterStrategyFactory_ =
        TrivialFactoryOf<media::audio::apple::AppleAudioPayloadToNativeFrameConverterStrategy,
                         media::IPayloadToNativeFrameConverterStrategy>(common.bufferFactory_);
    // The opposite direction takes more inputs: besides the buffer and payload factories it needs
    // the time provider, for video and audio alike.
    nativeFrameToVideoPayloadConverterStrategyFactory_ =
        TrivialFactoryOf<media::video::apple::AppleNativeFrameToVideoPayloadConverterStrategy,
                         media::INativeFrameToPayloadConverterStrategy>(common.bufferFactory_, pipeline.payloadFactory_,
                                                                        common.timeProvider_);
    nativeFrameToAudioPayloadConverterStrategyFactory_ =
        TrivialFactoryOf<media::audio::apple::AppleNativeFrameToAudioPayloadConverterStrategy,
                         media::INativeFrameToPayloadConverterStrategy>(common.bufferFactory_, pipeline.payloadFactory_,
                                                                        common.timeProvider_);

    // Overwrites the null factory from the preceding step, and the audio member below is treated
    // the same way. The render pipeline builder factories and the stream publisher factory read
    // these members later, so replacing them here changes rendering and publishing together.
    videoNativeFrameProcessorFilterFactory_ = std::make_shared<media::NativeFrameProcessorFilterFactory>(
        common.disposableFactory_, common.eventHandlerFactory_, pipeline.payloadFactory_,
        pipeline.producerConsumerThreadFilterBuilderFactory_, nativeFrameToVideoPayloadConverterStrategyFactory_,
        videoPayloadToNativeFrameConverterStrategyFactory_);
    audioNativeFrameProcessorFilterFactory_ = std::make_shared<media::NativeFrameProcessorFilterFactory>(
        common.disposableFactory_, common.eventHandlerFactory_, pipeline.payloadFactory_,
        pipeline.producerConsumerThreadFilterBuilderFactory_, nativeFrameToAudioPayloadConverterStrategyFactory_,
        audioPayloadToNativeFrameConverterStrategyFactory_);

    // The camera: the capture stand-in's cameras, controlled through the application-state layer.
    compositeVideoSourceBuilderFactoryBuilder_->WithBuilderFactoryForSourceType(
        media::MediaSourceType::AvFoundation,
        TrivialFactoryOf<media::video::apple::AvFoundationVideoSourceBuilder, media::video::IVideoSourceBuilder>(
            std::shared_ptr<const media::ISourceDeviceEnumerator>(
                std::make_shared<media::apple::AvFoundationCaptureDeviceEnumerator>()),
            deviceIdCompositionStrategy_, drawingPrimitiveFactory_,
            std::shared_ptr<const memory::BufferFactory>(common.bufferFactory_),
            std::shared_ptr<const event::EventHandlerFactory>(common.eventHandlerFactory_), pipeline.payloadFactory_,
            std::shared_ptr<const pipeline::PayloadPipelineFactory2<pipeline::SharedPayloadFlow>>(
                pipeline.payloadPipelineFactory_),
            std::shared_ptr<const media::PayloadPipelineRenderDeviceFactory>(payloadPipelineRenderDeviceFactory_),
            common.timeProvider_, mediaFrameReaderWorkerFactory_,
            std::shared_ptr<const os::event::IApplicationStatusChangeNotifier>(common.applicationStatusChangeNotifier_),
            std::shared_ptr<const threading::IDispatcherFactory>(common.dispatcherFactory_),
            std::shared_ptr<const environment::IDeviceInfoProvider>(common.deviceInfoProvider_), logger_));

    // The display: the sample-buffer device over the display stand-in, its layer made on the main queue.
    videoRenderDeviceBuilderFactory_ =
        TrivialFactoryOf<media::video::apple::AppleVideoRenderDeviceBuilder, media::video::IVideoRenderDeviceBuilder>(
            std::shared_ptr<const memory::BufferFactory>(common.bufferFactory_),
            std::shared_ptr<const event::EventHandlerFactory>(common.eventHandlerFactory_),
            std::shared_ptr<const pipeline::PayloadFactory>(pipeline.payloadFactory_),
            std::shared_ptr<const pipeline::PayloadPipelineFactory2<pipeline::SharedPayloadFlow>>(
                pipeline.payloadPipelineFactory_),
            std::shared_ptr<const media::PayloadPipelineRenderDeviceFactory>(payloadPipelineRenderDeviceFactory_),
            std::shared_ptr<const os::event::IApplicationStatusChangeNotifier>(common.applicationStatusChangeNotifier_),
            std::shared_ptr<const media::video::apple::AppleVideoRenderDeviceBuilder::ConverterFactory>(
                videoPayloadToNativeFrameConverterStrategyFactory_),
            std::shared_ptr<const threading::IDispatcherFactory>(common.dispatcherFactory_),
            std::shared_ptr<const observable::ObservableFactory>(common.observableFactory_), logger_);

    // The player: over the player stand-in, replacing the null builder the constructor stored.
    playerRenderDeviceBuilderFactory_ =
        TrivialFactoryOf<media::apple::AvPlayerRenderDeviceBuilder, media::IPlayerRenderDeviceBuilder>(
            std::shared_ptr<const event::EventHandlerFactory>(common.eventHandlerFactory_),
            std::shared_ptr<const threading::IDispatcherFactory>(common.dispatcherFactory_),
            std::shared_ptr<const observable::ObservableFactory>(common.observableFactory_), logger_);
}

// The registered builder factories are made for the registries alone.
// CreateSyntheticSourceStreamFactory makes a second pair, so the two uses share neither a signal
// generator factory nor a strobe provider factory. Must run after both registries exist and before
// they are built.
void MediaObjectFactory::RegisterSyntheticSourceBuilders() {
    compositeAudioSourceBuilderFactoryBuilder_->WithBuilderFactoryForSourceType(
        media::MediaSourceType::Synthetic, CreateSyntheticAudioSourceBuilderFactory());
    compositeVideoSourceBuilderFactoryBuilder_->WithBuilderFactoryForSourceType(
        media::MediaSourceType::Synthetic, CreateSyntheticVideoSourceBuilderFactory());
}

// Completes both registries with the MPEG-TS socket, Uri, DeckLink and Null types and builds one
// finished factory per medium. The pair is returned instead of being stored, because the media
// source publisher is its only user. What the demultiplexer, the socket reader and the builder
// provider need is assembled first, since the registrations refer to it.
MediaObjectFactory::SourceBuilderFactories MediaObjectFactory::CreateSourceBuilderFactories(
    const std::shared_ptr<media::mpegts::MpegTsSocketMediaSourceAddressProvider>& addressProvider) {
    const CommonObjectFactory& common = *commonObjectFactory_;
    const PipelineObjectFactory& pipeline = *pipelineObjectFactory_;

    // Given to both the demultiplexer filter factory and the MPEG-TS source builder factory below,
    // so it is state the two sides have in common. Two separate providers would leave each side
    // with its own.
    mpegTsSocketMediaSourceProvider_ =
        std::make_shared<media::mpegts::MpegTsSocketMediaSourceProvider>(common.eventHandlerFactory_);

    const auto h264BitStreamParserFactory = CreateH264BitStreamParserFactory(logger_);

    std::shared_ptr<media::audio::NielsenWatermarkExtractorFactory> nielsenWatermarkExtractorFactory;
    // The tags sit behind two levels: the first test asks whether the option is set at all, the
    // second whether the pointer inside it is non-null. Only then may the double dereference below
    // be used. If either test fails, the extractor factory stays null and is passed on as null to
    // the demultiplexer filter factory.
    if (ancillaryDataOptions_->nielsenInfoTags && *ancillaryDataOptions_->nielsenInfoTags) {
        const network::AncillaryDataOptions::NielsenInfoTags& tags = **ancillaryDataOptions_->nielsenInfoTags;
        nielsenWatermarkExtractorFactory = std::make_shared<media::audio::NielsenWatermarkExtractorFactory>(
            tags.vendorId, tags.distributorId, tags.deviceId, tags.systemVersion, tags.breakoutCode, logger_);
    }

    // The filter factory and the source builder factory below receive the first processed stream
    // factory, made while payloadPipelineParametersFactory_ was still null. New code on this path
    // must not count on payload pipeline parameters being there.
    const auto demultiplexerFilterFactory =
        std::make_shared<media::mpegts::MpegTsDemultiplexerToRtpProcessingFilterFactory>(
            processedStreamFactory_, pipeline.payloadPipelineFactory_, common.bufferFactory_, pipeline.payloadFactory_,
            common.timeProvider_, h264AnnexBParsingIteratorFactory_, h264BitStreamParserFactory,
            ancillaryDataManagerFactory_, nielsenWatermarkExtractorFactory, logger_, mpegTsSocketMediaSourceProvider_,
            addressProvider);

    // The sockets are read with default-constructed UDP options; none of the constructor arguments
    // of this class has an influence on them.
    const auto socketBufferReaderWriterFactory = std::make_shared<const network::SocketBufferReaderWriterFactory>(
        logger_, common.bufferFactory_, network::UdpSocketOptions());
    const auto mpegTsSocketMediaSourceBuilderFactory =
        TrivialFactoryOf<media::mpegts::MpegTsSocketMediaSourceBuilder, media::mpegts::MpegTsSocketMediaSourceBuilder>(
            processedStreamFactory_, common.eventHandlerFactory_, demultiplexerFilterFactory, common.bufferFactory_,
            pipeline.payloadFactory_, pipeline.payloadPipelineFactory_, payloadPipelineRenderDeviceFactory_,
            socketBufferReaderWriterFactory, pipeline.controlPacketFactory_, common.observableFactory_,
            common.timeProvider_, common.threadFactory_, mpegTsSocketMediaSourceProvider_, mpegTsPacketReader_,
            ancillaryDataManagerFactory_, logger_);
    // One provider wraps the builder factory and goes to the video and the audio registration
    // below, together with the same address provider. Making one provider per registration would
    // give each medium an object that knows nothing of the other's.
    mpegTsSocketMediaSourceBuilderProvider_ =
        std::make_shared<media::mpegts::MpegTsSocketMediaSourceBuilderProvider>(mpegTsSocketMediaSourceBuilderFactory);

    // These are references to the registries held by the members, not copies, so the calls below
    // add to the entries made by the platform step and the optional synthetic step.
    auto& video = *compositeVideoSourceBuilderFactoryBuilder_;
    auto& audio = *compositeAudioSourceBuilderFactoryBuilder_;
    video.WithBuilderFactoryForSourceType(
        media::MediaSourceType::MpegTsSocket,
        TrivialFactoryOf<media::mpegts::MpegTsSocketVideoSourceBuilder, media::video::IVideoSourceBuilder>(
            mpegTsSocketMediaSourceBuilderProvider_, addressProvider));
    audio.WithBuilderFactoryForSourceType(
        media::MediaSourceType::MpegTsSocket,
        TrivialFactoryOf<media::mpegts::MpegTsSocketAudioSourceBuilder, media::audio::IAudioSourceBuilder>(
            mpegTsSocketMediaSourceBuilderProvider_, addressProvider));
    // The video and audio builders for Uri take identical inputs; the builder class and its
    // interface are the whole difference. A new dependency for reading from a URI therefore
    // usually belongs in both registrations.
    video.WithBuilderFactoryForSourceType(
        media::MediaSourceType::Uri,
        TrivialFactoryOf<media::video::UriVideoSourceBuilder, media::video::IVideoSourceBuilder>(
            uriMediaSourceReaderFactory_, common.timeProvider_, common.threadFactory_,
            pipeline.producerConsumerThreadFilterBuilderFactory_, pipeline.payloadPipelineFactory_, logger_));
    audio.WithBuilderFactoryForSourceType(
        media::MediaSourceType::Uri,
        TrivialFactoryOf<media::audio::UriAudioSourceBuilder, media::audio::IAudioSourceBuilder>(
            uriMediaSourceReaderFactory_, common.timeProvider_, common.threadFactory_,
            pipeline.producerConsumerThreadFilterBuilderFactory_, pipeline.payloadPipelineFactory_, logger_));
    video.WithBuilderFactoryForSourceType(
        media::MediaSourceType::DeckLink,
        TrivialFactoryOf<media::video::DeckLinkVideoSourceBuilder, media::video::IVideoSourceBuilder>(
            deckLinkMediaSourceReaderFactory_, common.timeProvider_, common.bufferFactory_, pipeline.payloadFactory_,
            pipeline.payloadPipelineFactory_, payloadPipelineRenderDeviceFactory_,
            pipeline.producerConsumerThreadFilterBuilderFactory_, common.eventHandlerFactory_,
            deckLinkMediaSourceOptions_, logger_));
    // Unlike its video counterpart, this builder takes audioConverterBuilderFactory_, which ties
    // this method to the platform step having run. The options pointer goes to both builders
    // unchecked by this method, so a null one would be passed on as it is.
    audio.WithBuilderFactoryForSourceType(
        media::MediaSourceType::DeckLink,
        TrivialFactoryOf<media::audio::DeckLinkAudioSourceBuilder, media::audio::IAudioSourceBuilder>(
            deckLinkMediaSourceReaderFactory_, common.timeProvider_, common.bufferFactory_, pipeline.payloadFactory_,
            audioConverterBuilderFactory_, pipeline.payloadPipelineFactory_, payloadPipelineRenderDeviceFactory_,
            pipeline.producerConsumerThreadFilterBuilderFactory_, common.eventHandlerFactory_,
            deckLinkMediaSourceOptions_, logger_));
    // A Null source is registered like a real one, so a request for it takes the same lookup path
    // as any other type. The audio version needs little more than a clock and a thread factory,
    // while the video version below also takes drawing primitives and the frame reader worker
    // factory.
    audio.WithBuilderFactoryForSourceType(
        media::MediaSourceType::Null,
        TrivialFactoryOf<media::audio::NullAudioSourceBuilder, media::audio::IAudioSourceBuilder>(
            common.bufferFactory_, pipeline.payloadFactory_, common.timeProvider_, common.threadFactory_));
    video.WithBuilderFactoryForSourceType(
        media::MediaSourceType::Null,
        TrivialFactoryOf<media::video::NullVideoSourceBuilder, media::video::IVideoSourceBuilder>(
            drawingPrimitiveFactory_, common.bufferFactory_, common.eventHandlerFactory_, pipeline.payloadFactory_,
            pipeline.payloadPipelineFactory_, payloadPipelineRenderDeviceFactory_, common.timeProvider_,
            mediaFrameReaderWorkerFactory_, logger_));

    SourceBuilderFactories factories;
    // Building comes last because every registration this class makes has run by now, including
    // those of the platform and synthetic steps. Register a new source type above these two calls,
    // so that the built factories can take it into account.
    factories.video = video.BuildBuilderFactory();
    factories.audio = audio.BuildBuilderFactory();
    return factories;
}

// Runs whether or not synthetic sources were requested, and takes nothing from the registries.
// From the earlier steps it needs just the drawing primitive factory and the frame reader worker
// factory, which the video builders use.
void MediaObjectFactory::CreateSyntheticSourceStreamFactory() {
    // A set of test-signal and strobe objects of its own, whatever is registered by source type.
    const auto audioSourceBuilderFactory = CreateSyntheticAudioSourceBuilderFactory();
    const auto videoSourceBuilderFactory = CreateSyntheticVideoSourceBuilderFactory();
    syntheticSourceStreamFactory_ = std::make_shared<media::stream::source::synthetic::SyntheticSourceStreamFactory>(
        audioSourceBuilderFactory, videoSourceBuilderFactory, webrtcObjectFactory_->streamManager_,
        commonObjectFactory_->uuidGenerator_, sdpObjectFactory_->GetCnameGenerator(),
        sdpObjectFactory_->GetSsrcGenerator(), sdpObjectFactory_->GetSdpStringReaderWriter(),
        webrtcObjectFactory_->sdpToolName_, commonObjectFactory_->eventHandlerFactory_);
}

std::shared_ptr<MediaObjectFactory::Factory<media::audio::IAudioSourceBuilder>>
MediaObjectFactory::CreateSyntheticAudioSourceBuilderFactory() const {
    const CommonObjectFactory& common = *commonObjectFactory_;
    // Declared as the interface so that the deduced type list holds IAudioSignalGeneratorFactory
    // and not the concrete test signal class. All builders from one returned factory work with
    // this generator factory; another call of this method makes another one.
    const std::shared_ptr<media::audio::IAudioSignalGeneratorFactory> signalGeneratorFactory =
        std::make_shared<media::audio::AudioTestSignalGeneratorFactory>(common.bufferFactory_);
    return TrivialFactoryOf<media::audio::SyntheticAudioSourceBuilder, media::audio::IAudioSourceBuilder>(
        common.bufferFactory_, pipelineObjectFactory_->payloadFactory_, common.timeProvider_, common.threadFactory_,
        signalGeneratorFactory);
}

std::shared_ptr<MediaObjectFactory::Factory<media::video::IVideoSourceBuilder>>
MediaObjectFactory::CreateSyntheticVideoSourceBuilderFactory() const {
    const CommonObjectFactory& common = *commonObjectFactory_;
    // Reads drawingPrimitiveFactory_ here and mediaFrameReaderWorkerFactory_ below, which stay
    // null until the shared services and the reader step have run. Calling this method earlier in
    // the constructor would pass null pointers into the builders.
    const auto strobeFactory = std::make_shared<media::video::StrobeVideoPayloadProviderFactory>(
        drawingPrimitiveFactory_, pipelineObjectFactory_->payloadFactory_, common.bufferFactory_, common.timeProvider_);
    return TrivialFactoryOf<media::video::SyntheticVideoSourceBuilder, media::video::IVideoSourceBuilder>(
        common.bufferFactory_, pipelineObjectFactory_->payloadFactory_, strobeFactory, mediaFrameReaderWorkerFactory_);
}

// ---- end of source builders ----

// ---- pipelines and publishing ----

namespace {

// Black frames stand in for the video of a muted track.
constexpr media::video::RgbColor kMutedVideoColor{0, 0, 0};

}  // namespace

// Works from its two arguments alone and reads no member, so its result does not depend on how far
// the constructor has got.
std::shared_ptr<media::video::FragmentMarkerGeneratorFilterFactory>
MediaObjectFactory::CreateFragmentMarkerGeneratorFilterFactory(
    const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
    const std::shared_ptr<pipeline::PayloadFactory>& payloadFactory) {
    return std::make_shared<media::video::FragmentMarkerGeneratorFilterFactory>(bufferFactory, payloadFactory);
}

// Called twice during construction. It reads the members as they are at that moment: on the first
// call payloadPipelineParametersFactory_ is still null, on the second it is set, and that is what
// distinguishes the two products. A member added to this argument list must either be set before
// the first call or be acceptable as null there. The method is const and leaves storing the result
// to the caller.
std::shared_ptr<media::ProcessedStreamFactory> MediaObjectFactory::CreateProcessedStreamFactory() const {
    const CommonObjectFactory& common = *commonObjectFactory_;
    const PipelineObjectFactory& pipeline = *pipelineObjectFactory_;
    const RtpObjectFactory& rtp = *rtpObjectFactory_;
    return std::make_shared<media::ProcessedStreamFactory>(
        webrtcObjectFactory_->streamFactory_, webrtcObjectFactory_->streamAdapterFactory_, common.dispatcherFactory_,
        webrtcObjectFactory_->threadDispatchedStreamManager_, common.disposableFactory_,
        sdpObjectFactory_->GetSdpStringReaderWriter(), rtcpObjectFactory_->GetBitRateControllerFactory(),
        rtcpObjectFactory_->GetBitRateLimitationMonitorFactory(), common.timeProvider_, pipeline.payloadFactory_,
        pipeline.controlPacketFactory_, pipeline.payloadPipelineFactory_, payloadPipelineRenderDeviceFactory_,
        codecFiltersFactory_, common.bufferFactory_, common.eventHandlerFactory_, payloadPipelineParametersFactory_,
        payloadPipelineObserverFactory_, pipeline.producerConsumerThreadFilterBuilderFactory_, common.threadFactory_,
        rtp.fecEncodingStrategyFactory_, rtp.rtpHeaderReaderFactory_, rtp.rtpHeaderWriterFactory_,
        rtp.rtpHeaderExtensionBuilderFactory_, common.logger_);
}

void MediaObjectFactory::CreateCodecFiltersAndFirstProcessedStreamFactory() {
    const CommonObjectFactory& common = *commonObjectFactory_;
    const PipelineObjectFactory& pipeline = *pipelineObjectFactory_;
    // videoPayloadToNativeFrameConverterStrategyFactory_ comes from the platform step and must be
    // set by now. The codec filters factory is made once and not replaced, so both processed
    // stream factories, the video pipeline builders, the composition filters and several export
    // stages share it. It has to precede the call below, which passes it on.
    codecFiltersFactory_ = std::make_shared<media::video::CodecFiltersFactory>(
        common.bufferFactory_, pipeline.payloadFactory_, pipeline.keyFrameRequestThrottlingPayloadFilterFactory_,
        common.timeProvider_, pipeline.controlPacketFactory_, common.deviceInfoProvider_,
        videoPayloadToNativeFrameConverterStrategyFactory_, common.throughputCalculatorsFactory_,
        common.applicationStatusChangeNotifier_, common.dispatcherFactory_, common.logger_,
        std::make_shared<media::video::apple::AppleH264StrategyFactory>());
    // The parameters factory does not exist yet; only the MPEG-TS socket sources take this first product.
    processedStreamFactory_ = CreateProcessedStreamFactory();
}

// The work is split in two: the first half makes the pipeline builder factories and the second
// consumes them through a struct. The capture builders are not in that struct, because the
// conversion step needs them later and reads them from members.
void MediaObjectFactory::CreatePipelineAndPublishingFactories(const SourceBuilderFactories& sourceBuilderFactories) {
    const PipelineBuilderFactories pipelineBuilderFactories = CreatePipelineBuilderFactories();
    CreatePublishingAndRenderPipelineFactories(sourceBuilderFactories, pipelineBuilderFactories);
}

// Builds the same arrangement for each medium: one payload pipeline builder factory for capture
// and one for rendering, each wrapped in an audio or video pipeline builder factory. Capture and
// rendering thus differ in the inner factory and share the outer recipe. The result also carries
// the mute and intensity detection factories, because the publishing half uses them again.
MediaObjectFactory::PipelineBuilderFactories MediaObjectFactory::CreatePipelineBuilderFactories() {
    const CommonObjectFactory& common = *commonObjectFactory_;
    const PipelineObjectFactory& pipeline = *pipelineObjectFactory_;
    PipelineBuilderFactories result;

    // One monitor filter factory, and with it one state factory, goes into all four payload
    // pipeline builder factories: capture and rendering, for audio and for video.
    const auto monitorFilterStateFactory =
        std::make_shared<media::MonitorFilterStateFactory>(common.eventHandlerFactory_, common.timeProvider_);
    const auto monitorFilterFactory = std::make_shared<media::MonitorFilterFactory>(
        monitorFilterStateFactory, pipeline.producerConsumerThreadFilterBuilderFactory_, logger_);
    // Part of the result because it has two users, the audio render builder below and the audio
    // side of the stream publisher. Each makes its own call to obtain a detection strategy factory
    // from it.
    result.intensityDetectionStrategyFactory =
        std::make_shared<media::IntensityDetectionStrategyFactory>(common.bufferFactory_);

    // Muted video is put together in layers. The innermost provider is set up with
    // kMutedVideoColor, whose three components are all 0, which is black. The colour space wrapper
    // goes around it, and the mute strategy takes the wrapper rather than the plain provider, so a
    // replacement for the wrapper has to offer the same interface.
    const auto singleColorVideoPayloadProviderFactory =
        std::make_shared<media::video::SingleColorVideoPayloadProviderFactory>(
            kMutedVideoColor, drawingPrimitiveFactory_, pipeline.payloadFactory_, common.bufferFactory_,
            common.timeProvider_);
    const auto colorSpaceEnsuringVideoPayloadProviderFactory =
        std::make_shared<media::video::ColorSpaceEnsuringVideoPayloadProviderFactory>(
            singleColorVideoPayloadProviderFactory, common.bufferFactory_, pipeline.payloadFactory_, logger_);
    result.videoMuteStrategyFactory = TrivialFactoryOf<media::video::VideoMuteStrategy, media::IMuteStrategy>(
        colorSpaceEnsuringVideoPayloadProviderFactory, pipeline.payloadFactory_);
    // The two media are given different rules for irregular timing. Video gets strategies that
    // allow overlaps and gaps, while audio below gets one that splices with truncation and one
    // that fills gaps using a silence generator. The two overlap factories have the same type, so
    // mixing up the media here would not be caught by the compiler.
    const auto videoOverlapHandlingStrategyFactory =
        TrivialFactoryOf<media::OverlapAllowingStrategy, media::IOverlapHandlingStrategy>();
    const auto gapAllowingStrategyFactory = std::make_shared<media::GapAllowingStrategyFactory>();
    // The audio call further down mirrors this one argument by argument, apart from the choices
    // made per medium. boost::none stands where the audio version passes an intensity detection
    // strategy factory, so video is rendered without one; the stream publisher is set up in the
    // same way.
    const auto videoRenderPipelineBuilderFactory = std::make_shared<media::MediaRenderPipelineBuilderFactory>(
        pipeline::MediaType::kVideo, common.disposableFactory_, common.bufferFactory_, common.eventHandlerFactory_,
        pipeline.payloadFactory_, pipeline.controlPacketFactory_, pipeline.producerConsumerThreadFilterBuilderFactory_,
        common.timeProvider_, result.videoMuteStrategyFactory, videoOverlapHandlingStrategyFactory,
        gapAllowingStrategyFactory, monitorFilterFactory, mediaTimerFactory_, videoNativeFrameProcessorFilterFactory_,
        boost::none, common.intervalExponentialMovingAverageFactory_, common.observableFactory_,
        pipeline.payloadDurationDetectionStrategyFactory_, logger_);
    const auto videoCapturePipelineBuilderFactory = CreateCapturePipelineBuilderFactory(monitorFilterFactory);

    // Has two uses below: the gap strategy takes it to fill holes, and the audio pipeline builders
    // for both capture and rendering take it directly.
    const auto silenceAudioSignalGeneratorFactory =
        std::make_shared<media::audio::SilenceAudioSignalGeneratorFactory>(common.bufferFactory_);
    result.audioMuteStrategyFactory = TrivialFactoryOf<media::audio::AudioMuteStrategy, media::IMuteStrategy>(
        common.bufferFactory_, pipeline.payloadFactory_);
    const auto audioOverlapHandlingStrategyFactory =
        TrivialFactoryOf<media::audio::SpliceWithTruncateOverlapHandlingStrategy, media::IOverlapHandlingStrategy>(
            pipeline.payloadFactory_, logger_);
    const auto zeroFillGapHandlingStrategyFactory = std::make_shared<media::audio::ZeroFillGapHandlingStrategyFactory>(
        common.bufferFactory_, pipeline.payloadFactory_, silenceAudioSignalGeneratorFactory, logger_);
    // The mute, overlap, gap and native-frame filter arguments must all be the audio ones. Since
    // the video versions could be passed in several of these positions without a compile error,
    // compare this call with the video one when changing either.
    const auto audioRenderPipelineBuilderFactory = std::make_shared<media::MediaRenderPipelineBuilderFactory>(
        pipeline::MediaType::kAudio, common.disposableFactory_, common.bufferFactory_, common.eventHandlerFactory_,
        pipeline.payloadFactory_, pipeline.controlPacketFactory_, pipeline.producerConsumerThreadFilterBuilderFactory_,
        common.timeProvider_, result.audioMuteStrategyFactory, audioOverlapHandlingStrategyFactory,
        zeroFillGapHandlingStrategyFactory, monitorFilterFactory, mediaTimerFactory_,
        audioNativeFrameProcessorFilterFactory_,
        result.intensityDetectionStrategyFactory->CreateAudioIntensityDetectionStrategyFactory(),
        common.intervalExponentialMovingAverageFactory_, common.observableFactory_,
        pipeline.payloadDurationDetectionStrategyFactory_, logger_);
    const auto audioCapturePipelineBuilderFactory = CreateCapturePipelineBuilderFactory(monitorFilterFactory);
    const auto invalidRtpTimeStampDetectorFactory = std::make_shared<media::InvalidRtpTimeStampDetectorFactory>();

    // One recipe for both directions; only the payload pipeline builder factory differs. The
    // parameter is typed as the interface, so the capture and the render version give the same
    // deduced type and hence the same kind of trivial factory. Capturing by reference is sound
    // because the lambda is called within this method and never stored, so the locals it names are
    // still alive.
    const auto createAudioPipelineBuilderFactory =
        [&](const std::shared_ptr<media::IPayloadPipelineBuilderFactory>& payloadPipelineBuilderFactory) {
            return TrivialFactoryOf<media::audio::AudioPipelineBuilder, media::audio::IAudioPipelineBuilder>(
                payloadPipelineBuilderFactory, common.bufferFactory_, pipeline.payloadFactory_,
                pipeline.producerConsumerThreadFilterBuilderFactory_, audioConverterBuilderFactory_,
                silenceAudioSignalGeneratorFactory, invalidRtpTimeStampDetectorFactory, mediaTimerFactory_,
                common.timeProvider_, common.eventHandlerFactory_, pipeline.controlPacketFactory_,
                common.observableFactory_, logger_);
        };
    // Same idea as the audio recipe, but with the codec filters in place of the audio converter,
    // the silence generator and the time stamp detector. codecFiltersFactory_ must therefore be
    // set before this method is called.
    const auto createVideoPipelineBuilderFactory =
        [&](const std::shared_ptr<media::IPayloadPipelineBuilderFactory>& payloadPipelineBuilderFactory) {
            return TrivialFactoryOf<media::video::VideoPipelineBuilder, media::video::IVideoPipelineBuilder>(
                payloadPipelineBuilderFactory, codecFiltersFactory_, common.bufferFactory_, pipeline.payloadFactory_,
                pipeline.producerConsumerThreadFilterBuilderFactory_, common.timeProvider_,
                common.throughputCalculatorsFactory_, logger_);
        };
    // The capture versions become members because the stream conversion lookup reads them in the
    // next constructor step. The render versions leave through the result and go to the media
    // stream render pipeline factory.
    audioPipelineBuilderFactory_ = createAudioPipelineBuilderFactory(audioCapturePipelineBuilderFactory);
    result.renderAudioPipelineBuilderFactory = createAudioPipelineBuilderFactory(audioRenderPipelineBuilderFactory);
    videoPipelineBuilderFactory_ = createVideoPipelineBuilderFactory(videoCapturePipelineBuilderFactory);
    result.renderVideoPipelineBuilderFactory = createVideoPipelineBuilderFactory(videoRenderPipelineBuilderFactory);
    return result;
}

// Called once for video and once for audio with the same monitor filter factory. The arguments
// name no media type, so the two results are built alike. What makes a capture pipeline an audio
// or a video one is the pipeline builder wrapped around it by the caller.
std::shared_ptr<media::MediaCapturePipelineBuilderFactory> MediaObjectFactory::CreateCapturePipelineBuilderFactory(
    const std::shared_ptr<media::MonitorFilterFactory>& monitorFilterFactory) const {
    const CommonObjectFactory& common = *commonObjectFactory_;
    return std::make_shared<media::MediaCapturePipelineBuilderFactory>(
        common.disposableFactory_, common.bufferFactory_, common.eventHandlerFactory_,
        pipelineObjectFactory_->payloadFactory_, common.timeProvider_, monitorFilterFactory,
        common.intervalExponentialMovingAverageFactory_, logger_);
}

// Wires two chains side by side. The publishing chain runs from the stream publisher factory
// through the publishing source factory to mediaSourcePublisher_, which also takes the source
// builders. The render chain ends in mediaStreamRenderPipelineFactory_. They meet in the pipeline
// builder struct, from which publishing takes the mute and intensity factories and rendering takes
// the render builders.
void MediaObjectFactory::CreatePublishingAndRenderPipelineFactories(
    const SourceBuilderFactories& sourceBuilderFactories, const PipelineBuilderFactories& pipelineBuilderFactories) {
    const CommonObjectFactory& common = *commonObjectFactory_;
    const PipelineObjectFactory& pipeline = *pipelineObjectFactory_;

    // Audio is published with intensity detection, video without.
    const auto mediaStreamPublisherFactory = std::make_shared<media::MediaStreamPublisherFactory>(
        common.disposableFactory_, common.bufferFactory_, webrtcObjectFactory_->streamAdapterFactory_,
        common.eventHandlerFactory_, common.timeProvider_, pipeline.payloadFactory_, pipeline.controlPacketFactory_,
        pipeline.payloadPipelineFactory_, payloadPipelineRenderDeviceFactory_, rtpObjectFactory_->rtpMessageFactory_,
        audioNativeFrameProcessorFilterFactory_, videoNativeFrameProcessorFilterFactory_,
        pipelineBuilderFactories.intensityDetectionStrategyFactory->CreateAudioIntensityDetectionStrategyFactory(),
        boost::none, common.observableFactory_, logger_);
    const auto publishingMediaSourceFactory = std::make_shared<media::PublishingMediaSourceFactory>(
        common.disposableFactory_, mediaStreamPublisherFactory, common.eventHandlerFactory_);
    // Assigns a mute strategy factory to each of the two media types. They are the same factories
    // the render pipeline builders were given, so publishing and rendering follow one muting rule.
    // Pairing a type with the wrong factory would compile, as both have the type IFactory of
    // IMuteStrategy.
    const auto muteStrategyFactory =
        std::make_shared<media::MuteStrategyFactory>(std::initializer_list<media::MuteStrategyFactory::Entry>{
            {pipeline::MediaType::kAudio, pipelineBuilderFactories.audioMuteStrategyFactory},
            {pipeline::MediaType::kVideo, pipelineBuilderFactories.videoMuteStrategyFactory}});
    mediaSourcePublisher_ = std::make_shared<media::MediaSourcePublisher>(
        publishingMediaSourceFactory, sourceBuilderFactories.audio, sourceBuilderFactories.video, muteStrategyFactory);

    const auto mediaStreamSourceFactory = std::make_shared<media::MediaStreamSourceFactory>(
        common.disposableFactory_, common.bufferFactory_, common.eventHandlerFactory_, common.timeProvider_,
        pipeline.payloadFactory_, pipeline.payloadPipelineFactory_, payloadPipelineRenderDeviceFactory_, logger_);
    // Setting this member completes the inputs of CreateProcessedStreamFactory, which the next
    // constructor step calls again. If the assignment moved behind that call, the second product
    // would lack the parameters factory just like the first.
    payloadPipelineParametersFactory_ =
        std::make_shared<media::PayloadPipelineParametersFactory>(common.observableFactory_);
    // Takes the render builder factories from the struct. The capture ones in the members come
    // from the same recipes and have the same types, so passing them instead would compile, but
    // playback would then run without the render-side overlap and gap strategies.
    mediaStreamRenderPipelineFactory_ = std::make_shared<media::MediaStreamRenderPipelineFactory>(
        pipelineBuilderFactories.renderAudioPipelineBuilderFactory,
        pipelineBuilderFactories.renderVideoPipelineBuilderFactory, mediaStreamSourceFactory,
        payloadPipelineParametersFactory_, webrtcObjectFactory_->streamManager_, common.disposableFactory_,
        common.timeProvider_, pipeline.payloadFactory_, common.dispatcherFactory_, mediaTimerFactory_,
        playoutDelayOffsetControllerFactory_, synchronizationServiceBuilderFactory_, logger_);
}

// ---- end of pipelines and publishing ----

// ---- streams, stages, DVR and HLS ----

void MediaObjectFactory::CreateConversionTranscodingArchivingAndComposition() {
    // The order here is conversion, processed stream factory, transcoders, archive, composition.
    // Conversion needs the capture pipeline builders but no processed stream factory, so it can
    // come first. The transcoders and the composition need the rebuilt one, and the archive
    // handler needs the transcoder factory.
    const CommonObjectFactory& common = *commonObjectFactory_;
    const PipelineObjectFactory& pipeline = *pipelineObjectFactory_;
    const SdpObjectFactory& sdp = *sdpObjectFactory_;
    const WebrtcObjectFactory& webrtc = *webrtcObjectFactory_;

    {
        // The braces limit these helpers to the product that needs them. No member stores them, so
        // after the block this class can reach them only through
        // transcodingDestinationPipelineHeadFactory_.
        auto audioConverter = std::make_shared<media::converter::AudioConverter>(
            common.disposableFactory_, pipeline.payloadFactory_, common.bufferFactory_,
            pipeline.payloadPipelineFactory_, payloadPipelineRenderDeviceFactory_, common.eventHandlerFactory_,
            logger_);
        // Takes the capture pipeline builder members, not the render versions, so converted
        // streams go through pipelines that were given no overlap or gap strategy. The sender
        // report factory must be set as well, which the render and synchronisation step has done.
        auto strategyLookup = std::make_shared<media::converter::DefaultStreamConversionStrategyManager>(
            webrtc.streamManager_, webrtc.streamAdapterFactory_, webrtc.threadDispatchedStreamManager_,
            common.disposableFactory_, sdp.GetSdpStringReaderWriter(), common.timeProvider_, pipeline.payloadFactory_,
            senderReportPipelineFactory_, rtcpObjectFactory_->GetBitRateControllerFactory(),
            rtcpObjectFactory_->GetBitRateLimitationMonitorFactory(), common.bufferFactory_,
            common.eventHandlerFactory_, videoPipelineBuilderFactory_, audioPipelineBuilderFactory_, audioConverter,
            pipeline.payloadPipelineFactory_, payloadPipelineRenderDeviceFactory_, payloadPipelineParametersFactory_,
            payloadPipelineObserverFactory_, logger_);
        auto protocolResolver = std::make_shared<media::TranscodingMediaProtocolResolver>();
        // Combines the strategy lookup with the pipeline head factory of the WebRTC object
        // factory. That inner factory is not altered, so code that wants conversion on the way out
        // has to take this member rather than the WebRTC one.
        transcodingDestinationPipelineHeadFactory_ = std::make_shared<media::TranscodingDestinationPipelineHeadFactory>(
            strategyLookup, common.disposableFactory_, webrtc.destinationPipelineHeadFactory_,
            senderReportPipelineFactory_, protocolResolver);
    }

    // Read in the last constructor step by the depackager and the pre-roll decoder stages, which
    // both need SDP media descriptions for processed streams.
    processedStreamSdpMediaBuilderFactory_ =
        TrivialFactoryOf<media::stream::ProcessedStreamSdpMediaBuilder, media::stream::ProcessedStreamSdpMediaBuilder>(
            sdp.GetCnameGenerator(), sdp.GetSdpAttributeValueFactory(), sdp.GetSdpDefaultBuilderUtilities(),
            sdp.GetSdpMediaBuilderFactory());
    // payloadPipelineParametersFactory_ is set by now, so this product is complete and replaces
    // the first one for everything wired up from here on: transcoders, composition, switching and
    // the export stages. Moving one of them above this line would compile and give it the product
    // without parameters.
    processedStreamFactory_ = CreateProcessedStreamFactory();

    {
        // The video and the audio transcoder factory take the same arguments in the same order, so
        // a new shared dependency belongs in both. Each is needed only to make the combined
        // factory and therefore stays local.
        auto videoFactory = std::make_shared<media::stream::transcoder::VideoFactory>(
            processedStreamFactory_, webrtc.streamFactory_, common.disposableFactory_, pipeline.payloadPipelineFactory_,
            payloadPipelineParametersFactory_, sdp.GetSdpBuilderFactory(), sdp.GetSdpAttributeValueFactory(),
            sdp.GetSdpLineFactory(), sdp.GetSsrcGenerator(), common.logger_);
        auto audioFactory = std::make_shared<media::stream::transcoder::AudioFactory>(
            processedStreamFactory_, webrtc.streamFactory_, common.disposableFactory_, pipeline.payloadPipelineFactory_,
            payloadPipelineParametersFactory_, sdp.GetSdpBuilderFactory(), sdp.GetSdpAttributeValueFactory(),
            sdp.GetSdpLineFactory(), sdp.GetSsrcGenerator(), common.logger_);
        transcoderFactory_ = std::make_shared<media::stream::transcoder::Factory>(videoFactory, audioFactory);
    }
    // One transcoderFactory_ is behind this WebRTC version, the transcoder manager below and the
    // archive request handler, so a change to how it is built reaches all three.
    webrtcTranscoderFactory_ = std::make_shared<media::stream::transcoder::WebrtcFactory>(transcoderFactory_, logger_);
    transcoderManager_ =
        std::make_shared<media::stream::transcoder::Manager>(webrtc.streamManager_, transcoderFactory_);

    {
        // This silence generator factory and the time stamp detector factory below are new
        // instances. Those made for the audio pipeline builders were locals of another method and
        // cannot be reached from here.
        auto silenceGeneratorFactory =
            std::make_shared<media::audio::SilenceAudioSignalGeneratorFactory>(common.bufferFactory_);
        auto invalidTimeStampDetectorFactory = std::make_shared<media::InvalidRtpTimeStampDetectorFactory>();
        auto compositionFiltersFactory = std::make_shared<media::video::VideoCompositionFiltersFactory>(
            codecFiltersFactory_, pipeline.payloadPipelineFactory_, common.bufferFactory_, pipeline.payloadFactory_,
            pipeline.controlPacketFactory_, common.timeProvider_, pipeline.producerConsumerThreadFilterBuilderFactory_,
            pipeline.payloadDurationDetectionStrategyFactory_, mpegTsPacketReader_, ancillaryDataManagerFactory_,
            common.logger_);
        // The one place that uses both timer factories. They have the same type and stand next to
        // each other in the list, the general one first and the media one second, so swapping them
        // would compile without a warning. The archive also takes the synchronisation builder and
        // clock rate resolver factories from the early steps.
        auto archivePipelineFactory = std::make_shared<media::ArchivePipelineFactory>(
            common.bufferFactory_, pipeline.payloadFactory_, pipeline.payloadPipelineFactory_,
            payloadPipelineRenderDeviceFactory_, pipeline.keyFrameRequestThrottlingPayloadFilterFactory_,
            pipeline.controlPacketFactory_, common.timeProvider_, pipeline.producerConsumerThreadFilterBuilderFactory_,
            timerFactory_, mediaTimerFactory_, common.disposableFactory_, common.eventHandlerFactory_,
            common.observableFactory_, audioConverterBuilderFactory_, silenceGeneratorFactory,
            common.randomNumberGeneratorFactory_, invalidTimeStampDetectorFactory, compositionFiltersFactory,
            common.intervalExponentialMovingAverageFactory_, pipeline.payloadDurationDetectionStrategyFactory_,
            synchronizationServiceBuilderFactory_, clockRateResolverFactory_);
        // The path normaliser is made for this handler alone, while the stream manager and the
        // transcoder factory are shared with the live side. Archive requests therefore look up
        // streams in the same place as the transcoder manager does.
        archiveRequestHandler_ = std::make_shared<media::ArchiveRequestHandler>(
            std::make_shared<environment::PathNormalizer>(), webrtc.streamManager_, archivePipelineFactory,
            common.disposableFactory_, transcoderFactory_);
    }

    // Unlike the transcoders, the composition factory is given the whole SDP object factory and
    // picks the services it wants itself. The strategy factory is made inline, so this class has
    // no other way to it.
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
        // Two loggers keep the layers apart: group time stamp calculation and group
        // synchronisation log under "Switching:Group", while the origin factory itself logs under
        // "Switching".
        auto switchingLogger = std::make_shared<logging::Logger>("Switching", boost::none, false);
        auto groupLogger = std::make_shared<logging::Logger>("Switching:Group", boost::none, false);
        auto timeStampCalculationStrategyFactory =
            std::make_shared<media::stream::switching::groups::GroupTimeStampCalculationStrategyFactory>(groupLogger);
        auto switchStateFactory = std::make_shared<media::stream::switching::groups::GroupSwitchStateFactory>();
        auto switchSynchronizerFactory =
            std::make_shared<media::stream::switching::groups::GroupSwitchSynchronizerFactory>(
                common.observableFactory_, switchStateFactory, groupLogger);
        // The time provider is passed at two positions, once after the payload factory and once
        // after the SSRC generator. Dropping one as a duplicate would shift every argument behind
        // it. The group registry comes from the render and synchronisation step, so group input
        // streams are recorded in one place for all origins made by this factory.
        switchingStreamOriginFactory_ = std::make_shared<media::stream::switching::SwitchingStreamOriginFactory>(
            processedStreamFactory_, webrtc.streamFactory_, webrtc.threadDispatchedStreamManager_,
            common.eventHandlerFactory_, common.singleRegistrationEventHandlerFactory_, common.disposableFactory_,
            common.bufferFactory_, pipeline.payloadFactory_, common.timeProvider_, sdpObjectFactory_,
            pipeline.payloadPipelineFactory_, payloadPipelineParametersFactory_, sdp.GetSsrcGenerator(),
            common.timeProvider_, rtp.fecMessageReader_, rtp.fecMessageFactory_, rtp.fecPayloadGenerator_,
            rtp.rtpHeaderReaderFactory_, rtp.extendedPayloadBuilderFactory_, rtp.rtpHeaderExtensionBuilderFactory_,
            timeStampCalculationStrategyFactory, switchingGroupInputStreamRegistry_, switchSynchronizerFactory,
            switchingLogger);
    }
    switchingStreamOriginManager_ = std::make_shared<media::stream::switching::SwitchingStreamOriginManager>(
        webrtc.streamManager_, switchingStreamOriginFactory_);

    // Reads through the same reader factory as the Uri source builders but does not go through the
    // registries by source type. Builders registered or replaced there have no effect on streams
    // made here.
    uriStreamFactory_ = std::make_shared<media::stream::UriStreamFactory>(
        webrtc.streamManager_, common.disposableFactory_, uriMediaSourceReaderFactory_, mediaFrameReaderWorkerFactory_,
        sdp.GetSsrcGenerator(), sdp.GetCnameGenerator(), sdp.GetSdpStringReaderWriter());
    // Starts out empty, and nothing in the construction of this class adds a stream. Entries are
    // kept by UriStreamIdentifier.
    uriStreamRegistry_ =
        std::make_shared<container::ResourceRegistry<media::stream::UriStream, media::stream::UriStreamIdentifier>>();
}

// Puts the default factory of each of ten export stages into a registry of its own. Seven of them
// feed the chunk media streams near the end of this method, so they must all be filled before
// chunkMediaStreamFactory is built. The packager, exporter and muxer registries are not used here
// again. All stages take the processed stream factory as rebuilt in the conversion step.
void MediaObjectFactory::CreateStreamProcessingStageRegistriesAndDvrFactories() {
    namespace exporting = media::stream::exporting;
    const CommonObjectFactory& common = *commonObjectFactory_;
    const PipelineObjectFactory& pipeline = *pipelineObjectFactory_;
    const SdpObjectFactory& sdp = *sdpObjectFactory_;
    const WebrtcObjectFactory& webrtc = *webrtcObjectFactory_;

    packagerFactoryRegistry_ = MakeRegistry(std::make_shared<exporting::PackagerFactory>(
        sdp.GetCnameGenerator(), common.bufferFactory_, common.disposableFactory_, common.timeProvider_,
        processedStreamFactory_, codecFiltersFactory_, payloadPipelineParametersFactory_,
        sdp.GetSdpStringReaderWriter(), sdp.GetSsrcGenerator(), sdp.GetSdpBuilderFactory(), webrtc.streamManager_,
        pipeline.payloadFactory_, pipeline.payloadPipelineFactory_, pipeline.controlPacketFactory_, mediaTimerFactory_,
        common.eventHandlerFactory_));
    // The stage constructors take much the same services but in differing orders: the packager
    // starts with the CNAME generator, this one with the processed stream factory. An argument
    // list therefore cannot be copied from one stage to the next.
    exporterFactoryRegistry_ = MakeRegistry(std::make_shared<exporting::ExporterFactory>(
        processedStreamFactory_, pipeline.payloadPipelineFactory_, payloadPipelineParametersFactory_,
        webrtc.streamManager_, common.bufferFactory_, common.disposableFactory_, common.timeProvider_));
    // Of the ten stages this is the one that takes the synchronisation service builder factory. It
    // is the same factory that the render pipelines and the archive use.
    muxerFactoryRegistry_ = MakeRegistry(std::make_shared<exporting::MuxerFactory>(
        processedStreamFactory_, codecFiltersFactory_, pipeline.payloadPipelineFactory_,
        payloadPipelineParametersFactory_, sdp.GetSdpStringReaderWriter(), webrtc.streamManager_,
        sdp.GetSsrcGenerator(), sdp.GetCnameGenerator(), sdp.GetSdpBuilderFactory(), common.bufferFactory_,
        common.disposableFactory_, common.timeProvider_, pipeline.payloadFactory_,
        pipeline.producerConsumerThreadFilterBuilderFactory_, synchronizationServiceBuilderFactory_));
    demuxerFactoryRegistry_ = MakeRegistry(std::make_shared<exporting::DemuxerFactory>(
        processedStreamFactory_, pipeline.payloadPipelineFactory_, sdp.GetSdpStringReaderWriter(),
        webrtc.streamManager_, sdp.GetSsrcGenerator(), sdp.GetCnameGenerator(), common.bufferFactory_,
        common.disposableFactory_, pipeline.payloadFactory_, pipeline.controlPacketFactory_, mpegTsPacketReader_));
    {
        // A separate call, so depackagers get their own decoder, bit reader and Golomb code reader
        // and log under "Depackager". Parsing in the MPEG-TS socket sources does not touch these
        // objects.
        const auto parserFactory =
            CreateH264BitStreamParserFactory(std::make_shared<logging::Logger>("Depackager", boost::none, false));
        depackagerFactoryRegistry_ = MakeRegistry(std::make_shared<exporting::DepackagerFactory>(
            common.bufferFactory_, common.disposableFactory_, processedStreamFactory_, codecFiltersFactory_,
            payloadPipelineParametersFactory_, sdp.GetSsrcGenerator(), webrtc.streamManager_, pipeline.payloadFactory_,
            pipeline.controlPacketFactory_, pipeline.payloadPipelineFactory_, h264AnnexBParsingIteratorFactory_,
            parserFactory, sdp.GetSdpBuilderFactory(), processedStreamSdpMediaBuilderFactory_, common.timeProvider_));
    }
    prePostRollFlaggerFactoryRegistry_ = MakeRegistry(std::make_shared<exporting::PrePostRollFlaggerFactory>(
        sdp.GetSsrcGenerator(), webrtc.streamManager_, common.bufferFactory_, common.disposableFactory_,
        processedStreamFactory_, pipeline.payloadFactory_, pipeline.payloadPipelineFactory_, sdp.GetSdpBuilderFactory(),
        sdp.GetSdpAdjuster(), common.observableFactory_));
    // The first nine arguments equal those of the pre- and post-roll flagger above. The decoder
    // then takes the codec filters and the SDP media builder factory, where the flagger takes the
    // observable factory.
    preRollDecoderFactoryRegistry_ = MakeRegistry(std::make_shared<exporting::PreRollDecoderFactory>(
        sdp.GetSsrcGenerator(), webrtc.streamManager_, common.bufferFactory_, common.disposableFactory_,
        processedStreamFactory_, pipeline.payloadFactory_, pipeline.payloadPipelineFactory_, sdp.GetSdpBuilderFactory(),
        sdp.GetSdpAdjuster(), codecFiltersFactory_, processedStreamSdpMediaBuilderFactory_));
    timeStampSplicerFactoryRegistry_ = MakeRegistry(std::make_shared<exporting::TimeStampSplicerFactory>(
        sdp.GetSsrcGenerator(), webrtc.streamManager_, common.bufferFactory_, common.disposableFactory_,
        processedStreamFactory_, pipeline.payloadFactory_, pipeline.controlPacketFactory_,
        pipeline.payloadPipelineFactory_, sdp.GetSdpBuilderFactory(), sdp.GetSdpAdjuster(), common.timeProvider_,
        common.observableFactory_));
    // The file reader and writer factory is made inline for this stage alone. Its factory is the
    // first one handed to the chunk media stream factory below.
    importerFactoryRegistry_ = MakeRegistry(std::make_shared<exporting::ImporterFactory>(
        sdp.GetCnameGenerator(), common.disposableFactory_, common.timeProvider_, processedStreamFactory_,
        sdp.GetSdpStringReaderWriter(), sdp.GetSsrcGenerator(), webrtc.streamManager_, pipeline.payloadFactory_,
        pipeline.payloadPipelineFactory_, payloadPipelineRenderDeviceFactory_,
        std::make_shared<memory::FileBufferReaderWriterFactory>(common.bufferFactory_), pipeline.controlPacketFactory_,
        common.threadFactory_, common.eventHandlerFactory_, common.observableFactory_));
    rateRegulatorFactoryRegistry_ = MakeRegistry(std::make_shared<exporting::RateRegulatorFactory>(
        common.disposableFactory_, processedStreamFactory_, payloadPipelineParametersFactory_, sdp.GetSsrcGenerator(),
        webrtc.streamManager_, pipeline.payloadFactory_, pipeline.payloadPipelineFactory_, sdp.GetSdpBuilderFactory(),
        pipeline.producerConsumerThreadFilterBuilderFactory_, sdp.GetSdpAdjuster(), common.timeProvider_,
        common.observableFactory_));

    // Builders are handed on as factories of builders, so each user can ask for a new one instead
    // of sharing a builder that already carries someone else's settings. The ready gate below
    // follows the same pattern.
    auto chunkFlingerBuilderFactory =
        TrivialFactoryOf<media::dvr::ChunkFlingerBuilder, media::dvr::ChunkFlingerBuilder>(
            common.disposableFactory_, common.observableFactory_, common.timeProvider_, logger_);
    auto chunkReadyGateBuilderFactory =
        TrivialFactoryOf<media::dvr::ChunkReadyGateBuilder, media::dvr::ChunkReadyGateBuilder>(
            common.disposableFactory_, common.observableFactory_, common.timeProvider_,
            common.intervalExponentialMovingAverageFactory_, logger_);
    // GetFactory is called on the seven registries now, during construction, and not each time a
    // chunk stream is made. Keep this in mind when registering other stage factories later, and
    // keep this statement below the registries it reads: a null registry pointer would be
    // dereferenced here.
    auto chunkMediaStreamFactory = std::make_shared<media::dvr::ChunkMediaStreamFactory>(
        importerFactoryRegistry_->GetFactory(), demuxerFactoryRegistry_->GetFactory(),
        depackagerFactoryRegistry_->GetFactory(), prePostRollFlaggerFactoryRegistry_->GetFactory(),
        preRollDecoderFactoryRegistry_->GetFactory(), timeStampSplicerFactoryRegistry_->GetFactory(),
        rateRegulatorFactoryRegistry_->GetFactory(), webrtc.mediaStreamFactory_, common.disposableFactory_,
        common.observableFactory_);
    // Both a member and an input of the section factory below, so chunk servers obtained through
    // the member and those made for DVR sections come from one factory.
    chunkServerFactory_ = std::make_shared<media::dvr::ChunkServerFactory>(
        common.observableFactory_, common.disposableFactory_, common.timeProvider_, mediaTimerFactory_, logger_);
    auto dvrSectionFactory =
        std::make_shared<media::dvr::DvrSectionFactory>(chunkFlingerBuilderFactory, chunkServerFactory_, logger_);
    // The top of the DVR chain. It takes the chunk streams, the sections and the ready gates
    // directly, while the flinger builders and chunk servers reach it only inside the section
    // factory.
    dvrSegmentFactory_ = std::make_shared<media::dvr::DvrSegmentFactory>(
        common.observableFactory_, common.disposableFactory_, chunkMediaStreamFactory, dvrSectionFactory,
        chunkReadyGateBuilderFactory, common.dispatcherFactory_, mediaTimerFactory_, logger_);

    // The HTTP session builder factory goes in here and again into the HLS factory below, which
    // can therefore reach it both directly and through a request builder. Requests are timed by
    // the media timer factory, not by the general one.
    auto httpRequestBuilderFactory = TrivialFactoryOf<http::HttpRequestBuilder, http::HttpRequestBuilder>(
        mediaTimerFactory_, common.httpSessionBuilderFactory_, common.sslContext_, common.decoderFactory_,
        common.encoderFactory_);
    // Takes none of the chunk, section or stage objects made above, so it does not depend on their
    // order. Within this method it needs only the request builder factory.
    hlsStreamFactory_ = std::make_shared<media::dvr::hls::HlsStreamFactory>(
        common.backoffDelayCalculatorFactory_, httpRequestBuilderFactory, common.httpSessionBuilderFactory_,
        common.httpSessionCacheBuilderFactory_, common.observableFactory_, common.disposableFactory_,
        common.concurrentDispatcherFactory_, logger_);
}

// ---- end of streams, stages, DVR and HLS ----

}  // namespace peer
}  // namespace tavrin
