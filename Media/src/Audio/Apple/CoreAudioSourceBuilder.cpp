/*
 * Builds an audio source that delivers either silence or converted sound from a shared capture
 * source. The setters store the wishes, and BuildMediaSource picks the path by the type of the
 * source device. A null-type device gets a synthetic silent source with all the stored settings.
 * Otherwise the shared renderer's media source is wrapped in a pipeline of conversion filters and
 * then given the requested identifier.
 */
#include "Media/Audio/Apple/CoreAudioSourceBuilder.h"

#include "Audio/Apple/ICoreAudioDevice.h"
#include "Audio/Apple/ICoreAudioSourceRenderer.h"

#include "Media/Audio/Apple/CoreAudioVpioSourceRendererFactory.h"
#include "Media/Audio/IAudioConverterBuilder.h"
#include "Media/Audio/SilenceAudioSignalGeneratorFactory.h"
#include "Media/Audio/SyntheticAudioSourceBuilder.h"
#include "Media/ISourceDeviceInfo.h"
#include "Media/IdentifierSettingMediaSource.h"
#include "Media/MediaSourceWithPayloadPipelineBuilder.h"
#include "Media/PayloadPipelineRenderDeviceFactory.h"
#include "Pipeline/Audio/Audio.h"
#include "Pipeline/PayloadPipelineFactory2.h"

namespace tavrin {
namespace media {
namespace audio {
namespace apple {

CoreAudioSourceBuilder::CoreAudioSourceBuilder(
    std::shared_ptr<const memory::BufferFactory> bufferFactory,
    std::shared_ptr<pipeline::PayloadFactory> payloadFactory, std::shared_ptr<threading::ThreadFactory> threadFactory,
    std::shared_ptr<environment::ITimeProvider> timeProvider,
    std::shared_ptr<const event::EventHandlerFactory> eventHandlerFactory,
    std::shared_ptr<const pipeline::PayloadPipelineFactory2<pipeline::SharedPayloadFlow>> pipelineFactory,
    std::shared_ptr<const PayloadPipelineRenderDeviceFactory> renderDeviceFactory,
    std::shared_ptr<const generic::IFactory<IAudioConverterBuilder, meta::TypeList<>>> converterBuilderFactory,
    std::shared_ptr<CoreAudioVpioSourceRendererFactory> sourceRendererFactory, std::shared_ptr<logging::Logger> logger)
    : bufferFactory_(std::move(bufferFactory)),
      payloadFactory_(std::move(payloadFactory)),
      threadFactory_(std::move(threadFactory)),
      timeProvider_(std::move(timeProvider)),
      eventHandlerFactory_(std::move(eventHandlerFactory)),
      pipelineFactory_(std::move(pipelineFactory)),
      renderDeviceFactory_(std::move(renderDeviceFactory)),
      converterBuilderFactory_(std::move(converterBuilderFactory)),
      sourceRendererFactory_(std::move(sourceRendererFactory)),
      logger_(std::move(logger)) {}

IMediaSourceBuilder& CoreAudioSourceBuilder::WithMediaSourceIdentifier(const pipeline::PayloadIdentifier& identifier) {
    identifier_ = identifier;
    return *this;
}

// The pointer may be empty, which BuildMediaSource takes as no particular device wanted.
IMediaSourceBuilder& CoreAudioSourceBuilder::WithSourceDevice(
    const std::shared_ptr<const ISourceDeviceInfo>& sourceDevice) {
    sourceDevice_ = sourceDevice;
    return *this;
}

// Reaches the silent source alone; the capture path does not pass a frame rate on.
IMediaSourceBuilder& CoreAudioSourceBuilder::WithFramesPerSecond(uint64_t framesPerSecond) {
    framesPerSecond_ = framesPerSecond;
    return *this;
}

// Replaces the earlier set instead of adding to it. The set is handed to the silent source, while
// the capture path converts to kPcm whatever it holds.
IMediaSourceBuilder& CoreAudioSourceBuilder::WithAcceptableOutputSampleTypes(
    const std::unordered_set<pipeline::MediaProtocol>& sampleTypes) {
    acceptableOutputSampleTypes_ = sampleTypes;
    return *this;
}

// The audio setters return the audio interface and the others IMediaSourceBuilder, so the type a
// chained call continues with depends on the setter before it.
IAudioSourceBuilder& CoreAudioSourceBuilder::WithAudioChannels(pipeline::audio::AudioChannels channels) {
    channels_ = channels;
    return *this;
}

IAudioSourceBuilder& CoreAudioSourceBuilder::WithAudioSampleRate(uint64_t sampleRate) {
    sampleRate_ = sampleRate;
    return *this;
}

// Changes nothing in the builder, so it can be called again; the filters and wrappers are then
// new, but the capture source beneath them comes from the same shared factory.
std::shared_ptr<IMediaSource> CoreAudioSourceBuilder::BuildMediaSource() const {
    // Mono unless a layout was set; both paths use this value.
    const auto channels = channels_.value_or(pipeline::audio::AudioChannels::kMono);
    // Decided before the shared renderer is requested, so a silent source does not involve the
    // capture device at all.
    if (sourceDevice_ && sourceDevice_->GetDeviceType() == pipeline::SourceDeviceType::kNull) {
        SyntheticAudioSourceBuilder silent(bufferFactory_, payloadFactory_, timeProvider_, threadFactory_,
                                           std::make_shared<SilenceAudioSignalGeneratorFactory>(bufferFactory_));
        silent.WithAudioChannels(channels);
        silent.WithAudioSampleRate(sampleRate_);
        silent.WithMediaSourceIdentifier(identifier_);
        silent.WithSourceDevice(sourceDevice_);
        silent.WithFramesPerSecond(framesPerSecond_);
        silent.WithAcceptableOutputSampleTypes(acceptableOutputSampleTypes_);
        return silent.BuildMediaSource();
    }
    const auto pipeline = pipelineFactory_->CreatePayloadPipelineBuilder();
    const auto converter = converterBuilderFactory_->Create();
    // The format is set before the filters are built, because they take their settings at that
    // moment.
    converter->WithOutputMediaProtocol(pipeline::MediaProtocol::kPcm)
        .WithOutputAudioChannels(channels)
        .WithOutputAudioSampleRate(pipeline::audio::Audio::Hertz(sampleRate_));
    for (const auto& filter : converter->BuildConversionFilters()) {
        pipeline->AddFilter(filter);
    }
    // Held in a local because both the capture device and the media source must come from the same
    // instance.
    const auto shared = sourceRendererFactory_->GetSharedInstance();
    // Without a device the microphone is chosen by its characteristics.
    if (sourceDevice_) {
        // This acts on the shared instance, so the choice also concerns other users of it, and a
        // later build with another device replaces it. It is made before the media source is
        // wrapped below.
        shared->GetCoreAudioDevice()->SetCaptureDevice(sourceDevice_);
    }
    const auto converted = std::make_shared<MediaSourceWithPayloadPipelineBuilder>(
        eventHandlerFactory_, shared->GetMediaSource(), pipeline, renderDeviceFactory_, logger_);
    // The identifier goes on as the outermost layer, around the converted source, so the shared
    // source needs no knowledge of it and builds with different identifiers can use the same one.
    return std::make_shared<IdentifierSettingMediaSource>(converted, identifier_);
}

}  // namespace apple
}  // namespace audio
}  // namespace media
}  // namespace tavrin
