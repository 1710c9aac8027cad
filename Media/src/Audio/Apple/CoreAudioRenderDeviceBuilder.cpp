/*
 * Builds a render device that converts incoming audio to the playback format of the audio graph
 * and queues it for a shared renderer to pull. The setters store their values and return the
 * builder for chaining, and nothing is created until BuildRenderDevice runs. That method makes a
 * queue, an adapter that is both render device and pull source, and a pipeline of conversion
 * filters. It then registers the adapter with the shared renderer and wraps device and pipeline
 * into one object.
 */
#include "Media/Audio/Apple/CoreAudioRenderDeviceBuilder.h"

#include "Audio/Apple/AudioGraph.h"
#include "Audio/Apple/ICoreAudioRenderDevice.h"
#include "Audio/Apple/ICoreAudioSourceRenderer.h"
#include "Audio/Apple/RenderDeviceWithDisposable.h"

#include "Media/Audio/Apple/CoreAudioVpioSourceRendererFactory.h"
#include "Media/Audio/AudioPlaybackQueue.h"
#include "Media/Audio/IAudioConverterBuilder.h"
#include "Media/Audio/RenderDeviceToAudioPullSourceAdapter.h"
#include "Media/PayloadPipelineRenderDeviceFactory.h"
#include "Media/RenderDeviceState.h"
#include "Media/RenderDeviceWithPipelineWrapper.h"
#include "Pipeline/Audio/Audio.h"
#include "Pipeline/PayloadPipelineFactory2.h"

#include <cmath>

namespace tavrin {
namespace media {
namespace audio {
namespace apple {

CoreAudioRenderDeviceBuilder::CoreAudioRenderDeviceBuilder(
    std::shared_ptr<const event::EventHandlerFactory> eventHandlerFactory,
    std::shared_ptr<const pipeline::PayloadPipelineFactory2<pipeline::SharedPayloadFlow>> pipelineFactory,
    std::shared_ptr<const PayloadPipelineRenderDeviceFactory> renderDeviceFactory,
    std::shared_ptr<const generic::IFactory<IAudioConverterBuilder, meta::TypeList<>>> converterBuilderFactory,
    std::shared_ptr<CoreAudioVpioSourceRendererFactory> sourceRendererFactory,
    std::shared_ptr<const environment::ITimeProvider> timeProvider, std::shared_ptr<logging::Logger> logger)
    : eventHandlerFactory_(std::move(eventHandlerFactory)),
      pipelineFactory_(std::move(pipelineFactory)),
      renderDeviceFactory_(std::move(renderDeviceFactory)),
      converterBuilderFactory_(std::move(converterBuilderFactory)),
      sourceRendererFactory_(std::move(sourceRendererFactory)),
      timeProvider_(std::move(timeProvider)),
      logger_(std::move(logger)) {}

IAudioRenderDeviceBuilder& CoreAudioRenderDeviceBuilder::WithFramesPerSecond(uint32_t framesPerSecond) {
    framesPerSecond_ = framesPerSecond;
    return *this;
}

IAudioRenderDeviceBuilder& CoreAudioRenderDeviceBuilder::WithAudioChannels(pipeline::audio::AudioChannels channels) {
    channels_ = channels;
    return *this;
}

IAudioRenderDeviceBuilder& CoreAudioRenderDeviceBuilder::WithAudioSampleRate(uint32_t sampleRateInHz) {
    sampleRate_ = sampleRateInHz;
    return *this;
}

// The mode is accepted for the interface's sake and has no effect on the device built here.
IAudioRenderDeviceBuilder& CoreAudioRenderDeviceBuilder::WithAudioEchoCancelationMode(AudioEchoCancelationMode) {
    return *this;
}

// Gives the number of whole frames that fit into 0.2 seconds, but at least one. At 30 frames per
// second a frame lasts 33333 us, and 0.2 / 0.033333 is rounded down to 6; at 3 per second the
// result would be 0 and is raised to 1.
size_t CoreAudioRenderDeviceBuilder::PlaybackQueueFrames(uint64_t framesPerSecond) {
    // Must come before the division below, which is an integer division by this value.
    if (framesPerSecond == 0) {
        return 1;
    }
    const uint64_t frameDurationUs = 1000000 / framesPerSecond;
    const auto frames = static_cast<size_t>(std::floor(0.2 / (static_cast<double>(frameDurationUs) / 1000000.0)));
    return frames == 0 ? 1 : frames;
}

std::shared_ptr<IRenderDevice> CoreAudioRenderDeviceBuilder::BuildRenderDevice() {
    // The last argument is the size in bytes of one 16-bit sample for all playback channels; two
    // channels would make 4.
    const auto queue = std::make_shared<AudioPlaybackQueue>(PlaybackQueueFrames(framesPerSecond_), timeProvider_,
                                                            AudioGraph::kPlaybackChannels * sizeof(int16_t));
    // The adapter and the outer wrapper get the same state object, so both work on one device
    // state.
    const auto state = std::make_shared<RenderDeviceState>(eventHandlerFactory_);
    const auto adapter = std::make_shared<RenderDeviceToAudioPullSourceAdapter>(queue, state, logger_);
    const auto pipeline = pipelineFactory_->CreatePayloadPipelineBuilder();
    const auto converter = converterBuilderFactory_->Create();
    // The target comes from the graph's constants, so it has to change together with them: what
    // the filters put out is what the queue above is sized for.
    converter->WithOutputMediaProtocol(AudioGraph::kPlaybackProtocol)
        .WithOutputAudioChannels(static_cast<pipeline::audio::AudioChannels>(AudioGraph::kPlaybackChannels))
        .WithOutputAudioSampleRate(pipeline::audio::Audio::Hertz(AudioGraph::kPlaybackSampleRate));
    for (const auto& filter : converter->BuildConversionFilters()) {
        pipeline->AddFilter(filter);
    }
    // The renderer is a shared instance, so several built devices can register with it. The
    // registration is handed to the device below, which ties its ownership to that device and not
    // to this builder.
    auto registration = sourceRendererFactory_->GetSharedInstance()->GetRenderDevice()->RegisterPullSource(adapter);
    const auto device = std::make_shared<RenderDeviceWithDisposable>(adapter, std::move(registration));
    return std::make_shared<RenderDeviceWithPipelineWrapper>(device, pipeline, state, renderDeviceFactory_, logger_);
}

}  // namespace apple
}  // namespace audio
}  // namespace media
}  // namespace tavrin
