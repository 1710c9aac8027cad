#include "Peer/MediaObjectFactory.h"

#include "Peer/CommonObjectFactory.h"
#include "Peer/PipelineObjectFactory.h"
#include "Peer/RtcpObjectFactory.h"
#include "Peer/RtpObjectFactory.h"
#include "Peer/SdpObjectFactory.h"
#include "Peer/WebrtcObjectFactory.h"

// ---- includes: shared services ----
// ---- includes: source builders ----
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

void MediaObjectFactory::CreateSharedServices() {}

void MediaObjectFactory::CreateDeviceEnumerationReadersAndParsers() {}

void MediaObjectFactory::CreateRenderDeviceAndSynchronizationServices() {}

// ---- end of shared services ----

// ---- source builders ----

namespace {

// A factory that makes a new TObject, as TInterface, from the values given here on every Create.
template <typename TObject, typename TInterface, typename... Values>
std::shared_ptr<generic::IFactory<TInterface, meta::TypeList<>>> TrivialFactoryOf(const Values&... values) {
    return std::make_shared<generic::TrivialFactory<TObject, TInterface, meta::TypeList<Values...>, meta::TypeList<>>>(
        values...);
}

}  // namespace

void MediaObjectFactory::CreateSourceBuilderRegistries() {
    compositeVideoSourceBuilderFactoryBuilder_ =
        std::make_shared<media::video::CompositeVideoSourceBuilderFactoryBuilder>(deviceIdCompositionStrategy_);
    compositeAudioSourceBuilderFactoryBuilder_ =
        std::make_shared<media::audio::CompositeAudioSourceBuilderFactoryBuilder>(deviceIdCompositionStrategy_);
}

// The seam to the platform's media services. Linux has no audio session, CoreAudio unit, camera,
// display layer or native frames yet, so null builders and converters stand in for them, under the
// same source types and in the same members. Without platform render devices the null ones serve
// whether or not the media context renders on devices, and the player render device builder stays
// the null one.
void MediaObjectFactory::CreateAppleSpecificFactories() {
    const CommonObjectFactory& common = *commonObjectFactory_;
    const PipelineObjectFactory& pipeline = *pipelineObjectFactory_;

    audioConverterBuilderFactory_ =
        TrivialFactoryOf<media::audio::NullAudioConverterBuilder, media::audio::IAudioConverterBuilder>();

    // One factory serves both platform audio source types.
    const auto platformAudioSourceBuilderFactory =
        TrivialFactoryOf<media::audio::NullAudioSourceBuilder, media::audio::IAudioSourceBuilder>(
            common.bufferFactory_, pipeline.payloadFactory_, common.timeProvider_, common.threadFactory_);
    compositeAudioSourceBuilderFactoryBuilder_
        ->WithBuilderFactoryForSourceType(media::MediaSourceType::CoreAudio, platformAudioSourceBuilderFactory)
        .WithBuilderFactoryForSourceType(media::MediaSourceType::AvFoundation, platformAudioSourceBuilderFactory);

    audioRenderDeviceBuilderFactory_ =
        TrivialFactoryOf<media::audio::NullAudioRenderDeviceBuilder, media::audio::IAudioRenderDeviceBuilder>(
            common.eventHandlerFactory_);

    videoPayloadToNativeFrameConverterStrategyFactory_ =
        TrivialFactoryOf<media::NullPayloadToNativeFrameConverterStrategy,
                         media::IPayloadToNativeFrameConverterStrategy>();
    audioPayloadToNativeFrameConverterStrategyFactory_ =
        TrivialFactoryOf<media::NullPayloadToNativeFrameConverterStrategy,
                         media::IPayloadToNativeFrameConverterStrategy>();
    nativeFrameToVideoPayloadConverterStrategyFactory_ =
        TrivialFactoryOf<media::NullNativeFrameToPayloadConverterStrategy,
                         media::INativeFrameToPayloadConverterStrategy>();
    nativeFrameToAudioPayloadConverterStrategyFactory_ =
        TrivialFactoryOf<media::NullNativeFrameToPayloadConverterStrategy,
                         media::INativeFrameToPayloadConverterStrategy>();

    videoNativeFrameProcessorFilterFactory_ = std::make_shared<media::NativeFrameProcessorFilterFactory>(
        common.disposableFactory_, common.eventHandlerFactory_, pipeline.payloadFactory_,
        pipeline.producerConsumerThreadFilterBuilderFactory_, nativeFrameToVideoPayloadConverterStrategyFactory_,
        videoPayloadToNativeFrameConverterStrategyFactory_);
    audioNativeFrameProcessorFilterFactory_ = std::make_shared<media::NativeFrameProcessorFilterFactory>(
        common.disposableFactory_, common.eventHandlerFactory_, pipeline.payloadFactory_,
        pipeline.producerConsumerThreadFilterBuilderFactory_, nativeFrameToAudioPayloadConverterStrategyFactory_,
        audioPayloadToNativeFrameConverterStrategyFactory_);

    compositeVideoSourceBuilderFactoryBuilder_->WithBuilderFactoryForSourceType(
        media::MediaSourceType::AvFoundation,
        TrivialFactoryOf<media::video::NullVideoSourceBuilder, media::video::IVideoSourceBuilder>(
            drawingPrimitiveFactory_, common.bufferFactory_, common.eventHandlerFactory_, pipeline.payloadFactory_,
            pipeline.payloadPipelineFactory_, payloadPipelineRenderDeviceFactory_, common.timeProvider_,
            mediaFrameReaderWorkerFactory_, logger_));

    videoRenderDeviceBuilderFactory_ =
        TrivialFactoryOf<media::video::NullVideoRenderDeviceBuilder, media::video::IVideoRenderDeviceBuilder>(
            common.eventHandlerFactory_, common.observableFactory_);
}

void MediaObjectFactory::RegisterSyntheticSourceBuilders() {
    compositeAudioSourceBuilderFactoryBuilder_->WithBuilderFactoryForSourceType(
        media::MediaSourceType::Synthetic, CreateSyntheticAudioSourceBuilderFactory());
    compositeVideoSourceBuilderFactoryBuilder_->WithBuilderFactoryForSourceType(
        media::MediaSourceType::Synthetic, CreateSyntheticVideoSourceBuilderFactory());
}

MediaObjectFactory::SourceBuilderFactories MediaObjectFactory::CreateSourceBuilderFactories(
    const std::shared_ptr<media::mpegts::MpegTsSocketMediaSourceAddressProvider>& addressProvider) {
    const CommonObjectFactory& common = *commonObjectFactory_;
    const PipelineObjectFactory& pipeline = *pipelineObjectFactory_;

    mpegTsSocketMediaSourceProvider_ =
        std::make_shared<media::mpegts::MpegTsSocketMediaSourceProvider>(common.eventHandlerFactory_);

    // The parsers share one bit decoder, and through it one bit reader and one Golomb code reader.
    const auto bitDecoder = std::make_shared<media::video::H264EmulationPreventionByteSkippingBitDecoder>();
    const auto bitReader = std::make_shared<memory::BitReader>(logger_, bitDecoder);
    const auto golombCodeReader = std::make_shared<media::video::GolombCodeReader>(logger_, bitDecoder);
    const auto h264BitStreamParserFactory =
        TrivialFactoryOf<media::video::H264BitStreamParser, media::video::H264BitStreamParser>(logger_, bitReader,
                                                                                               golombCodeReader);

    std::shared_ptr<media::audio::NielsenWatermarkExtractorFactory> nielsenWatermarkExtractorFactory;
    if (ancillaryDataOptions_->nielsenInfoTags && *ancillaryDataOptions_->nielsenInfoTags) {
        const network::AncillaryDataOptions::NielsenInfoTags& tags = **ancillaryDataOptions_->nielsenInfoTags;
        nielsenWatermarkExtractorFactory = std::make_shared<media::audio::NielsenWatermarkExtractorFactory>(
            tags.vendorId, tags.distributorId, tags.deviceId, tags.systemVersion, tags.breakoutCode, logger_);
    }

    const auto demultiplexerFilterFactory =
        std::make_shared<media::mpegts::MpegTsDemultiplexerToRtpProcessingFilterFactory>(
            processedStreamFactory_, pipeline.payloadPipelineFactory_, common.bufferFactory_, pipeline.payloadFactory_,
            common.timeProvider_, h264AnnexBParsingIteratorFactory_, h264BitStreamParserFactory,
            ancillaryDataManagerFactory_, nielsenWatermarkExtractorFactory, logger_, mpegTsSocketMediaSourceProvider_,
            addressProvider);

    const auto socketBufferReaderWriterFactory = std::make_shared<const network::SocketBufferReaderWriterFactory>(
        logger_, common.bufferFactory_, network::UdpSocketOptions());
    const auto mpegTsSocketMediaSourceBuilderFactory =
        TrivialFactoryOf<media::mpegts::MpegTsSocketMediaSourceBuilder, media::mpegts::MpegTsSocketMediaSourceBuilder>(
            processedStreamFactory_, common.eventHandlerFactory_, demultiplexerFilterFactory, common.bufferFactory_,
            pipeline.payloadFactory_, pipeline.payloadPipelineFactory_, payloadPipelineRenderDeviceFactory_,
            socketBufferReaderWriterFactory, pipeline.controlPacketFactory_, common.observableFactory_,
            common.timeProvider_, common.threadFactory_, mpegTsSocketMediaSourceProvider_, mpegTsPacketReader_,
            ancillaryDataManagerFactory_, logger_);
    mpegTsSocketMediaSourceBuilderProvider_ =
        std::make_shared<media::mpegts::MpegTsSocketMediaSourceBuilderProvider>(mpegTsSocketMediaSourceBuilderFactory);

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
    audio.WithBuilderFactoryForSourceType(
        media::MediaSourceType::DeckLink,
        TrivialFactoryOf<media::audio::DeckLinkAudioSourceBuilder, media::audio::IAudioSourceBuilder>(
            deckLinkMediaSourceReaderFactory_, common.timeProvider_, common.bufferFactory_, pipeline.payloadFactory_,
            audioConverterBuilderFactory_, pipeline.payloadPipelineFactory_, payloadPipelineRenderDeviceFactory_,
            pipeline.producerConsumerThreadFilterBuilderFactory_, common.eventHandlerFactory_,
            deckLinkMediaSourceOptions_, logger_));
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
    factories.video = video.BuildBuilderFactory();
    factories.audio = audio.BuildBuilderFactory();
    return factories;
}

void MediaObjectFactory::CreateSyntheticSourceStreamFactory() {
    // A set of test-signal and strobe objects of its own, whatever is registered by source type.
    const auto audioSourceBuilderFactory = CreateSyntheticAudioSourceBuilderFactory();
    const auto videoSourceBuilderFactory = CreateSyntheticVideoSourceBuilderFactory();
    syntheticSourceStreamFactory_ = std::make_shared<media::stream::source::synthetic::SyntheticSourceStreamFactory>(
        audioSourceBuilderFactory, videoSourceBuilderFactory, webrtcObjectFactory_->streamManager_,
        commonObjectFactory_->uuidGenerator_, sdpObjectFactory_->alphaNumericRandomStringGenerator_,
        sdpObjectFactory_->ssrcGenerator_, sdpObjectFactory_->sdpStringReaderWriter_,
        webrtcObjectFactory_->sdpToolName_, commonObjectFactory_->eventHandlerFactory_);
}

std::shared_ptr<MediaObjectFactory::Factory<media::audio::IAudioSourceBuilder>>
MediaObjectFactory::CreateSyntheticAudioSourceBuilderFactory() const {
    const CommonObjectFactory& common = *commonObjectFactory_;
    const std::shared_ptr<media::audio::IAudioSignalGeneratorFactory> signalGeneratorFactory =
        std::make_shared<media::audio::AudioTestSignalGeneratorFactory>(common.bufferFactory_);
    return TrivialFactoryOf<media::audio::SyntheticAudioSourceBuilder, media::audio::IAudioSourceBuilder>(
        common.bufferFactory_, pipelineObjectFactory_->payloadFactory_, common.timeProvider_, common.threadFactory_,
        signalGeneratorFactory);
}

std::shared_ptr<MediaObjectFactory::Factory<media::video::IVideoSourceBuilder>>
MediaObjectFactory::CreateSyntheticVideoSourceBuilderFactory() const {
    const CommonObjectFactory& common = *commonObjectFactory_;
    const auto strobeFactory = std::make_shared<media::video::StrobeVideoPayloadProviderFactory>(
        drawingPrimitiveFactory_, pipelineObjectFactory_->payloadFactory_, common.bufferFactory_, common.timeProvider_);
    return TrivialFactoryOf<media::video::SyntheticVideoSourceBuilder, media::video::IVideoSourceBuilder>(
        common.bufferFactory_, pipelineObjectFactory_->payloadFactory_, strobeFactory, mediaFrameReaderWorkerFactory_);
}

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
