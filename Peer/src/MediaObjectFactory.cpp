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

void MediaObjectFactory::CreateConversionTranscodingArchivingAndComposition() {}

void MediaObjectFactory::CreateSwitchingAndUriStreams() {}

void MediaObjectFactory::CreateStreamProcessingStageRegistriesAndDvrFactories() {}

// ---- end of streams, stages, DVR and HLS ----

}  // namespace peer
}  // namespace tavrin
