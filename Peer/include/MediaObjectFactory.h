/*
 * Gathers the media layer's shared objects behind public shared pointers, so that other code can
 * take them from one place. The constructor receives the object factories of the other layers and
 * runs a chain of private steps. Steps without parameters or a result can pass work on only
 * through the members, which makes their place in the chain part of their contract. Two sets of
 * intermediate factories travel differently: they are returned in small private structs and handed
 * on by reference, and so stay out of the public members.
 */
#pragma once

#include "Common/Generic/IFactory.h"
#include "Common/Meta/TypeList.h"

// ---- includes: shared services ----
#include "Media/Video/IdealContentHeightCalculator.h"

// ---- includes: streams, stages, DVR and HLS ----
#include "Common/Container/ResourceRegistry.h"
#include "Common/Generic/ObjectRegistry.h"
#include "Media/Stream/Exporting/DemuxerFactory.h"
#include "Media/Stream/Exporting/DepackagerFactory.h"
#include "Media/Stream/Exporting/ExporterFactory.h"
#include "Media/Stream/Exporting/ImporterFactory.h"
#include "Media/Stream/Exporting/MuxerFactory.h"
#include "Media/Stream/Exporting/PackagerFactory.h"
#include "Media/Stream/Exporting/PrePostRollFlaggerFactory.h"
#include "Media/Stream/Exporting/PreRollDecoderFactory.h"
#include "Media/Stream/Exporting/RateRegulatorFactory.h"
#include "Media/Stream/Exporting/TimeStampSplicerFactory.h"
#include "Media/Stream/UriStream.h"
#include "Media/Stream/UriStreamIdentifier.h"

#include <memory>

namespace tavrin {
namespace logging {
// Forward declarations are enough for types that are only held by shared_ptr or passed by
// reference here; code that calls into such an object has to include its header itself. The stage
// factories and the content height calculator need their full headers, because nested names of
// theirs, such as CreationArguments, appear in the member types.
class Logger;
}  // namespace logging
namespace memory {
class BufferFactory;
}  // namespace memory
namespace network {
struct AncillaryDataOptions;
class ITimerFactory;
}  // namespace network
namespace pipeline {
class PayloadFactory;
}  // namespace pipeline
namespace media {
class ArchiveRequestHandler;
class CaptureDeviceEnumeratorFactory;
class ClockRateResolverFactory;
class CompositionManager;
class DeckLinkMediaSourceOptions;
class DeckLinkMediaSourceReaderFactory;
class IDeviceIdCompositionStrategy;
class IMuteStrategy;
class IntensityDetectionStrategyFactory;
class INativeFrameProcessorFilterFactory;
class INativeFrameToPayloadConverterStrategy;
class IPayloadToNativeFrameConverterStrategy;
class IPlayerRenderDeviceBuilder;
class IRenderDeviceBuilder;
class ISourceDeviceEnumerator;
class ISynchronizationServiceBuilder;
class AncillaryDataManagerFactory;
class LatencyMonitorFactory;
class MediaCapturePipelineBuilderFactory;
class MediaContext;
class MediaFrameReaderWorkerFactory;
class MediaSourcePublisher;
class MediaStreamRenderPipelineFactory;
class MonitorFilterFactory;
class PayloadPipelineObserverFactory;
class PayloadPipelineParametersFactory;
class PayloadPipelineRenderDeviceFactory;
class ProcessedStreamFactory;
class RenderDeviceUtilities;
class TranscodingDestinationPipelineHeadFactory;
class UriMediaSourceReaderFactory;
namespace audio {
class CompositeAudioSourceBuilderFactoryBuilder;
class IAudioConverterBuilder;
class IAudioPipelineBuilder;
class IAudioRenderDeviceBuilder;
class IAudioSourceBuilder;
}  // namespace audio
namespace converter {
class SenderReportPipelineFactory;
}  // namespace converter
namespace dvr {
class ChunkServerFactory;
class DvrSegmentFactory;
namespace hls {
class HlsStreamFactory;
}  // namespace hls
}  // namespace dvr
namespace mpegts {
class MpegTsSocketMediaSourceAddressProvider;
class MpegTsSocketMediaSourceBuilderProvider;
class MpegTsSocketMediaSourceProvider;
namespace parsing {
class PacketReader;
}  // namespace parsing
}  // namespace mpegts
namespace playoutdelay {
class IPlayoutDelayOffsetControllerFactory;
}  // namespace playoutdelay
namespace stream {
class ProcessedStreamSdpMediaBuilder;
class UriStreamFactory;
namespace source {
namespace synthetic {
class SyntheticSourceStreamFactory;
}  // namespace synthetic
}  // namespace source
namespace switching {
class SwitchingStreamOriginFactory;
class SwitchingStreamOriginManager;
namespace groups {
class SwitchingGroupInputStreamRegistry;
}  // namespace groups
}  // namespace switching
namespace transcoder {
class Factory;
class Manager;
class WebrtcFactory;
}  // namespace transcoder
}  // namespace stream
namespace video {
class CodecFiltersFactory;
class CompositeVideoSourceBuilderFactoryBuilder;
class CompositionFactory;
class DrawingPrimitiveFactory;
class FragmentMarkerGeneratorFilterFactory;
class H264AnnexBParsingIteratorFactory;
class IVideoPipelineBuilder;
class IVideoRenderDeviceBuilder;
class IVideoSourceBuilder;
class NativeRenderLayerReferenceFactory;
}  // namespace video
}  // namespace media
namespace peer {

class CommonObjectFactory;
class PipelineObjectFactory;
class RtcpObjectFactory;
class RtpObjectFactory;
class SdpObjectFactory;
class WebrtcObjectFactory;

// Builds, once per SDK context, every shared factory, registry and service of the media layer, in one
// fixed order, and keeps them as members for the SDK context and the objects it creates to read. It
// has no behaviour after construction; members are released in reverse declaration order.
class MediaObjectFactory {
public:
    // Shorthand for a factory whose creation takes no arguments, which the empty TypeList
    // expresses. media::stream::transcoder::Factory is an unrelated class, so that one has to be
    // spelt with its namespace inside this class.
    template <typename T>
    using Factory = generic::IFactory<T, meta::TypeList<>>;

    // The two timer factories have the same type and stand side by side, so swapping them
    // compiles. The address provider gets no member: the one step that takes it is
    // CreateSourceBuilderFactories, and it lives on only where something keeps the pointer.
    MediaObjectFactory(const std::shared_ptr<CommonObjectFactory>& commonObjectFactory,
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
                       bool useSyntheticMediaSources);
    // Deleting the copy operations also keeps the compiler from supplying moves, so the object
    // stays where it was built and has to be handed round by pointer or reference.
    MediaObjectFactory(const MediaObjectFactory&) = delete;
    MediaObjectFactory& operator=(const MediaObjectFactory&) = delete;
    // Each member gives up only its own reference. An object that someone else still holds by
    // shared_ptr outlives this factory, and must then not count on objects that it refers to
    // without owning them.
    ~MediaObjectFactory();

    // The filter factory that the RTP object factory takes; made before any media object factory exists.
    static std::shared_ptr<media::video::FragmentMarkerGeneratorFilterFactory>
    CreateFragmentMarkerGeneratorFilterFactory(const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
                                               const std::shared_ptr<pipeline::PayloadFactory>& payloadFactory);

    // A new processed stream factory from the members as they are now.
    std::shared_ptr<media::ProcessedStreamFactory> CreateProcessedStreamFactory() const;

    // Const and declared first, so it is set before the pointers below are initialised and cannot
    // change afterwards. The pointers are not const, which lets the private steps assign them from
    // the constructor body.
    const bool useSyntheticMediaSources_;
    // The other layers' object factories stand above the media objects and so are released after
    // them. Keep this order: the destructor of a media object may still reach into one of these.
    std::shared_ptr<CommonObjectFactory> commonObjectFactory_;
    std::shared_ptr<PipelineObjectFactory> pipelineObjectFactory_;
    std::shared_ptr<SdpObjectFactory> sdpObjectFactory_;
    std::shared_ptr<RtpObjectFactory> rtpObjectFactory_;
    std::shared_ptr<RtcpObjectFactory> rtcpObjectFactory_;
    std::shared_ptr<WebrtcObjectFactory> webrtcObjectFactory_;
    std::shared_ptr<network::ITimerFactory> timerFactory_;
    std::shared_ptr<network::ITimerFactory> mediaTimerFactory_;
    std::shared_ptr<const network::AncillaryDataOptions> ancillaryDataOptions_;
    std::shared_ptr<const media::DeckLinkMediaSourceOptions> deckLinkMediaSourceOptions_;
    std::shared_ptr<logging::Logger> logger_;
    std::shared_ptr<media::PayloadPipelineObserverFactory> payloadPipelineObserverFactory_;
    std::shared_ptr<media::PayloadPipelineRenderDeviceFactory> payloadPipelineRenderDeviceFactory_;
    std::shared_ptr<media::MediaContext> mediaContext_;
    std::shared_ptr<media::video::DrawingPrimitiveFactory> drawingPrimitiveFactory_;
    std::shared_ptr<media::IDeviceIdCompositionStrategy> deviceIdCompositionStrategy_;
    std::shared_ptr<media::CaptureDeviceEnumeratorFactory> captureDeviceEnumeratorFactory_;
    std::shared_ptr<media::video::CompositeVideoSourceBuilderFactoryBuilder> compositeVideoSourceBuilderFactoryBuilder_;
    std::shared_ptr<media::audio::CompositeAudioSourceBuilderFactoryBuilder> compositeAudioSourceBuilderFactoryBuilder_;
    std::shared_ptr<media::ISourceDeviceEnumerator> sourceDeviceEnumerator_;
    std::shared_ptr<media::mpegts::parsing::PacketReader> mpegTsPacketReader_;
    std::shared_ptr<media::AncillaryDataManagerFactory> ancillaryDataManagerFactory_;
    // The pointee is const, so only const methods can be called through this member, and it cannot
    // be passed where a pointer to a non-const factory is wanted.
    std::shared_ptr<const media::MediaFrameReaderWorkerFactory> mediaFrameReaderWorkerFactory_;
    std::shared_ptr<media::video::NativeRenderLayerReferenceFactory> nativeRenderLayerReferenceFactory_;
    std::shared_ptr<Factory<media::IRenderDeviceBuilder>> renderDeviceBuilderFactory_;
    // Has the same type as videoRenderDeviceBuilderFactory_, so the compiler accepts either where
    // the other is meant.
    std::shared_ptr<Factory<media::video::IVideoRenderDeviceBuilder>> nullVideoRenderDeviceBuilderFactory_;
    std::shared_ptr<media::playoutdelay::IPlayoutDelayOffsetControllerFactory> playoutDelayOffsetControllerFactory_;
    std::shared_ptr<media::LatencyMonitorFactory> latencyMonitorFactory_;
    std::shared_ptr<media::UriMediaSourceReaderFactory> uriMediaSourceReaderFactory_;
    std::shared_ptr<media::DeckLinkMediaSourceReaderFactory> deckLinkMediaSourceReaderFactory_;
    std::shared_ptr<media::video::H264AnnexBParsingIteratorFactory> h264AnnexBParsingIteratorFactory_;
    // Unlike the Factory members, this one creates from arguments: two dimension observables, then
    // the aspect ratio mode observable. The first two have the same type, so the compiler does not
    // notice when they are swapped. The type is written out because the alias covers only empty
    // argument lists.
    std::shared_ptr<generic::IFactory<
        media::video::IdealContentHeightCalculator,
        meta::TypeList<const std::shared_ptr<media::video::IdealContentHeightCalculator::DimensionsObservable>&,
                       const std::shared_ptr<media::video::IdealContentHeightCalculator::DimensionsObservable>&,
                       const std::shared_ptr<media::video::IdealContentHeightCalculator::AspectRatioModeObservable>&>>>
        idealContentHeightCalculatorFactory_;
    std::shared_ptr<media::ClockRateResolverFactory> clockRateResolverFactory_;
    std::shared_ptr<media::MediaStreamRenderPipelineFactory> mediaStreamRenderPipelineFactory_;
    std::shared_ptr<media::MediaSourcePublisher> mediaSourcePublisher_;
    std::shared_ptr<media::PayloadPipelineParametersFactory> payloadPipelineParametersFactory_;
    std::shared_ptr<Factory<media::audio::IAudioRenderDeviceBuilder>> audioRenderDeviceBuilderFactory_;
    std::shared_ptr<Factory<media::video::IVideoRenderDeviceBuilder>> videoRenderDeviceBuilderFactory_;
    std::shared_ptr<Factory<media::IPlayerRenderDeviceBuilder>> playerRenderDeviceBuilderFactory_;
    std::shared_ptr<media::RenderDeviceUtilities> renderDeviceUtilities_;
    std::shared_ptr<Factory<media::audio::IAudioPipelineBuilder>> audioPipelineBuilderFactory_;
    std::shared_ptr<Factory<media::video::IVideoPipelineBuilder>> videoPipelineBuilderFactory_;
    std::shared_ptr<Factory<media::audio::IAudioConverterBuilder>> audioConverterBuilderFactory_;
    std::shared_ptr<media::TranscodingDestinationPipelineHeadFactory> transcodingDestinationPipelineHeadFactory_;
    // CreateProcessedStreamFactory is const and so cannot set this member; a caller that wants its
    // result kept here has to assign it. Replacing the pointer does not affect objects that
    // already hold the earlier factory.
    std::shared_ptr<media::ProcessedStreamFactory> processedStreamFactory_;
    std::shared_ptr<media::stream::transcoder::Factory> transcoderFactory_;
    std::shared_ptr<media::stream::transcoder::WebrtcFactory> webrtcTranscoderFactory_;
    // The transcoder, composition and switching origin managers each follow the factory of their
    // kind. Release in reverse order then drops the manager first, so that its clean-up still
    // finds the factory held here.
    std::shared_ptr<media::stream::transcoder::Manager> transcoderManager_;
    std::shared_ptr<media::ArchiveRequestHandler> archiveRequestHandler_;
    std::shared_ptr<media::video::CompositionFactory> compositionFactory_;
    std::shared_ptr<media::CompositionManager> compositionManager_;
    std::shared_ptr<media::stream::switching::SwitchingStreamOriginFactory> switchingStreamOriginFactory_;
    std::shared_ptr<media::stream::switching::SwitchingStreamOriginManager> switchingStreamOriginManager_;
    // The video and audio factories here have identical types, as do the pair for the opposite
    // direction and the two native frame filter factories after them. A swap compiles, so check
    // the name at each use.
    std::shared_ptr<Factory<media::IPayloadToNativeFrameConverterStrategy>>
        videoPayloadToNativeFrameConverterStrategyFactory_;
    std::shared_ptr<Factory<media::IPayloadToNativeFrameConverterStrategy>>
        audioPayloadToNativeFrameConverterStrategyFactory_;
    std::shared_ptr<Factory<media::INativeFrameToPayloadConverterStrategy>>
        nativeFrameToVideoPayloadConverterStrategyFactory_;
    std::shared_ptr<Factory<media::INativeFrameToPayloadConverterStrategy>>
        nativeFrameToAudioPayloadConverterStrategyFactory_;
    std::shared_ptr<media::INativeFrameProcessorFilterFactory> videoNativeFrameProcessorFilterFactory_;
    std::shared_ptr<media::INativeFrameProcessorFilterFactory> audioNativeFrameProcessorFilterFactory_;
    std::shared_ptr<media::video::CodecFiltersFactory> codecFiltersFactory_;
    std::shared_ptr<media::converter::SenderReportPipelineFactory> senderReportPipelineFactory_;
    std::shared_ptr<media::stream::UriStreamFactory> uriStreamFactory_;
    std::shared_ptr<container::ResourceRegistry<media::stream::UriStream, media::stream::UriStreamIdentifier>>
        uriStreamRegistry_;
    std::shared_ptr<media::stream::source::synthetic::SyntheticSourceStreamFactory> syntheticSourceStreamFactory_;
    // The ten registries from here to rateRegulatorFactoryRegistry_ follow one pattern: a stage
    // factory's type and the CreationArguments nested in it. That is also the type MakeRegistry
    // returns, so a further stage needs its full header, a member of this shape and one
    // MakeRegistry call.
    std::shared_ptr<generic::ObjectRegistry<media::stream::exporting::PackagerFactory,
                                            media::stream::exporting::PackagerFactory::CreationArguments>>
        packagerFactoryRegistry_;
    std::shared_ptr<generic::ObjectRegistry<media::stream::exporting::ExporterFactory,
                                            media::stream::exporting::ExporterFactory::CreationArguments>>
        exporterFactoryRegistry_;
    std::shared_ptr<generic::ObjectRegistry<media::stream::exporting::MuxerFactory,
                                            media::stream::exporting::MuxerFactory::CreationArguments>>
        muxerFactoryRegistry_;
    std::shared_ptr<generic::ObjectRegistry<media::stream::exporting::DemuxerFactory,
                                            media::stream::exporting::DemuxerFactory::CreationArguments>>
        demuxerFactoryRegistry_;
    std::shared_ptr<generic::ObjectRegistry<media::stream::exporting::DepackagerFactory,
                                            media::stream::exporting::DepackagerFactory::CreationArguments>>
        depackagerFactoryRegistry_;
    std::shared_ptr<generic::ObjectRegistry<media::stream::exporting::PrePostRollFlaggerFactory,
                                            media::stream::exporting::PrePostRollFlaggerFactory::CreationArguments>>
        prePostRollFlaggerFactoryRegistry_;
    std::shared_ptr<generic::ObjectRegistry<media::stream::exporting::PreRollDecoderFactory,
                                            media::stream::exporting::PreRollDecoderFactory::CreationArguments>>
        preRollDecoderFactoryRegistry_;
    std::shared_ptr<generic::ObjectRegistry<media::stream::exporting::TimeStampSplicerFactory,
                                            media::stream::exporting::TimeStampSplicerFactory::CreationArguments>>
        timeStampSplicerFactoryRegistry_;
    std::shared_ptr<generic::ObjectRegistry<media::stream::exporting::ImporterFactory,
                                            media::stream::exporting::ImporterFactory::CreationArguments>>
        importerFactoryRegistry_;
    std::shared_ptr<generic::ObjectRegistry<media::stream::exporting::RateRegulatorFactory,
                                            media::stream::exporting::RateRegulatorFactory::CreationArguments>>
        rateRegulatorFactoryRegistry_;
    std::shared_ptr<Factory<media::ISynchronizationServiceBuilder>> synchronizationServiceBuilderFactory_;
    std::shared_ptr<media::stream::switching::groups::SwitchingGroupInputStreamRegistry>
        switchingGroupInputStreamRegistry_;
    std::shared_ptr<Factory<media::stream::ProcessedStreamSdpMediaBuilder>> processedStreamSdpMediaBuilderFactory_;
    std::shared_ptr<media::dvr::DvrSegmentFactory> dvrSegmentFactory_;
    std::shared_ptr<media::dvr::ChunkServerFactory> chunkServerFactory_;
    std::shared_ptr<media::dvr::hls::HlsStreamFactory> hlsStreamFactory_;
    std::shared_ptr<media::mpegts::MpegTsSocketMediaSourceProvider> mpegTsSocketMediaSourceProvider_;
    // As the last member this is released first. Place a new member after the ones that its object
    // uses without owning, so that it goes before they do.
    std::shared_ptr<media::mpegts::MpegTsSocketMediaSourceBuilderProvider> mpegTsSocketMediaSourceBuilderProvider_;

private:
    // An audio and video pair passed between steps. No member holds the struct, so its factories
    // outlast construction only where a step copies a pointer. It stands before the functions
    // because a return type has to be declared before the function that names it.
    struct SourceBuilderFactories {
        std::shared_ptr<Factory<media::audio::IAudioSourceBuilder>> audio;
        std::shared_ptr<Factory<media::video::IVideoSourceBuilder>> video;
    };

    // The stretches of the constructor, in the order it runs them.
    void CreateSharedServices();
    // Nothing in the signature of a parameterless step shows what it reads. One moved ahead of a
    // step it depends on still compiles, and finds an empty shared_ptr at run time.
    void CreateSourceBuilderRegistries();
    void CreateDeviceEnumerationReadersAndParsers();
    void CreateRenderDeviceAndSynchronizationServices();
    // Declared without a platform guard, so the class has the same members wherever the header is
    // compiled; any platform difference has to be settled in the definition.
    void CreateAppleSpecificFactories();
    void RegisterSyntheticSourceBuilders();
    void CreateCodecFiltersAndFirstProcessedStreamFactory();
    // The address provider arrives as an argument because no member holds it. The step is not
    // const, so it can set members besides returning the pair.
    SourceBuilderFactories CreateSourceBuilderFactories(
        const std::shared_ptr<media::mpegts::MpegTsSocketMediaSourceAddressProvider>& addressProvider);
    void CreatePipelineAndPublishingFactories(const SourceBuilderFactories& sourceBuilderFactories);
    // What the pipeline-builder stretch hands to the publishing stretch.
    struct PipelineBuilderFactories {
        std::shared_ptr<media::IntensityDetectionStrategyFactory> intensityDetectionStrategyFactory;
        // The order is video before audio here, but audio before video in the render pair below.
        // Both mute factories have the same type, so filling the struct by position with the two
        // swapped would compile; assigning by field name avoids that.
        std::shared_ptr<const generic::IFactory<media::IMuteStrategy, meta::TypeList<>>> videoMuteStrategyFactory;
        std::shared_ptr<const generic::IFactory<media::IMuteStrategy, meta::TypeList<>>> audioMuteStrategyFactory;
        // The render pair has the same types as audioPipelineBuilderFactory_ and
        // videoPipelineBuilderFactory_ but is separate from those members, and reaches only code
        // that is given this struct.
        std::shared_ptr<Factory<media::audio::IAudioPipelineBuilder>> renderAudioPipelineBuilderFactory;
        std::shared_ptr<Factory<media::video::IVideoPipelineBuilder>> renderVideoPipelineBuilderFactory;
    };
    PipelineBuilderFactories CreatePipelineBuilderFactories();
    // Const, so it cannot assign a member, and the caller has to pass the result on. The monitor
    // filter factory is an argument because no member holds one.
    std::shared_ptr<media::MediaCapturePipelineBuilderFactory> CreateCapturePipelineBuilderFactory(
        const std::shared_ptr<media::MonitorFilterFactory>& monitorFilterFactory) const;
    // Both structs are borrowed for the call only. A pointer that must outlast construction has to
    // be copied into a member or into an object being built.
    void CreatePublishingAndRenderPipelineFactories(const SourceBuilderFactories& sourceBuilderFactories,
                                                    const PipelineBuilderFactories& pipelineBuilderFactories);
    void CreateConversionTranscodingArchivingAndComposition();
    void CreateSwitchingAndUriStreams();
    void CreateSyntheticSourceStreamFactory();
    // A new test-signal or strobe object behind each new synthetic builder factory.
    std::shared_ptr<Factory<media::audio::IAudioSourceBuilder>> CreateSyntheticAudioSourceBuilderFactory() const;
    // The two synthetic factories have the same types as the fields of SourceBuilderFactories, so
    // they fit wherever that pair's factories are accepted.
    std::shared_ptr<Factory<media::video::IVideoSourceBuilder>> CreateSyntheticVideoSourceBuilderFactory() const;
    // Until the registries are assigned, their members are null pointers and not empty registries,
    // so an earlier step must not look anything up in them.
    void CreateStreamProcessingStageRegistriesAndDvrFactories();
    // A registry of the objects that a stage factory creates, owning that factory.
    template <typename TStageFactory>
    static std::shared_ptr<generic::ObjectRegistry<TStageFactory, typename TStageFactory::CreationArguments>>
    MakeRegistry(std::shared_ptr<TStageFactory> stageFactory) {
        // TStageFactory is deduced from the argument, so pass a shared_ptr to the exact class that
        // the member names: a pointer to a derived class gives a registry of another type. The
        // parameter is taken by value and moved, so a temporary hands over its ownership without
        // another reference being counted.
        return std::make_shared<generic::ObjectRegistry<TStageFactory, typename TStageFactory::CreationArguments>>(
            std::move(stageFactory));
    }
};

}  // namespace peer
}  // namespace tavrin
