/*
 * Sends audio payloads through a processing pipeline kept per payload identifier, and hands other
 * media straight to the sink. ApplyFilter looks the bundle up, has BuildPipeline create it on
 * first use, and renders the payload into the device its feeding source currently refers to.
 * Processed audio leaves through the bundle's RenderDeviceSink, which was given the sink callback
 * at build time.
 */
#include "Media/Audio/AudioProcessingFilter.h"

#include "Media/Audio/IAudioPipelineBuilder.h"
#include "Media/RenderDeviceSink.h"
#include "Media/RenderDeviceSinkFilter.h"
#include "Media/RenderDeviceState.h"

#include "Common/Disposable/IDisposable.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/MediaType.h"
#include "Pipeline/Payload.h"

#include <ostream>

namespace tavrin {
namespace media {
namespace audio {

void AudioProcessingFilter::ProcessingPipelineFeedingSource::Attach(const std::weak_ptr<IRenderDevice>& renderDevice) {
    std::lock_guard<std::mutex> lock(mutex_);
    renderDevice_ = renderDevice;
}

void AudioProcessingFilter::ProcessingPipelineFeedingSource::Detach() {
    std::lock_guard<std::mutex> lock(mutex_);
    renderDevice_.reset();
}

// Promotes the weak reference under the mutex that Attach and Detach also take. The returned
// pointer keeps the device alive for the caller even if Detach runs straight afterwards; it is
// null when nothing is attached or the device is gone.
std::shared_ptr<IRenderDevice> AudioProcessingFilter::ProcessingPipelineFeedingSource::LockRenderDevice() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return renderDevice_.lock();
}

AudioProcessingFilter::ProcessingPipelineWithSource::~ProcessingPipelineWithSource() {
    // The pipeline first: it stops feeding the sink.
    pipeline.reset();
    sink.reset();
    source.reset();
}

AudioProcessingFilter::AudioProcessingFilter(const std::shared_ptr<event::EventHandlerFactory>& eventHandlerFactory,
                                             const std::shared_ptr<IAudioPipelineBuilder>& audioPipelineBuilder,
                                             pipeline::audio::AudioChannels audioChannels, uint64_t sampleRate,
                                             const std::shared_ptr<logging::Logger>& logger)
    : eventHandlerFactory_(eventHandlerFactory),
      audioPipelineBuilder_(audioPipelineBuilder),
      audioChannels_(audioChannels),
      sampleRate_(sampleRate),
      logger_(logger) {}

AudioProcessingFilter::~AudioProcessingFilter() = default;

void AudioProcessingFilter::Print(std::ostream* stream) const {
    *stream << "AudioProcessingFilter[Channels=" << audioChannels_ << ", SampleRate=" << sampleRate_ << "Hz]";
}

// The sink passed here is bound to the bundle for its whole life. Later payloads with the same
// identifier reuse it, whatever sink their ApplyFilter call receives.
std::shared_ptr<AudioProcessingFilter::ProcessingPipelineWithSource> AudioProcessingFilter::BuildPipeline(
    const pipeline::SharedPayloadSinkHandler& sink) const {
    auto bundle = std::make_shared<ProcessingPipelineWithSource>();
    bundle->source = std::make_shared<ProcessingPipelineFeedingSource>();
    bundle->sink = std::make_shared<RenderDeviceSink>(std::make_shared<RenderDeviceState>(eventHandlerFactory_), sink);
    // The filter gets only a weak reference; the bundle holds the owning one.
    const auto sinkFilter = std::make_shared<RenderDeviceSinkFilter>(std::weak_ptr<IRenderDevice>(bundle->sink));
    // One builder serves every bundle, so channels, rate, source and sink are set anew before each
    // build.
    audioPipelineBuilder_->WithAudioChannels(audioChannels_)
        .WithAudioSampleRate(pipeline::audio::Audio::Hertz(sampleRate_));
    audioPipelineBuilder_->WithSource(bundle->source).WithSink(sinkFilter);
    bundle->pipeline = audioPipelineBuilder_->BuildPayloadPipeline();
    return bundle;
}

void AudioProcessingFilter::ApplyFilter(pipeline::SharedPayloadFlow payload,
                                        const pipeline::SharedPayloadSinkHandler& sink) {
    if (payload->GetMediaType() != pipeline::MediaType::kAudio) {
        sink(payload);
        return;
    }
    const auto& identifier = payload->GetPayloadIdentifier();
    std::shared_ptr<ProcessingPipelineWithSource> bundle;
    if (!pipelines_.TryValueFor(identifier, &bundle)) {
        bundle = BuildPipeline(sink);
        // A bundle that got in first stays; this one then serves this payload only.
        pipelines_.Insert(identifier, bundle);
    }
    // Without an attached device the payload is dropped: it is neither queued nor passed to the
    // sink.
    if (const auto input = bundle->source->LockRenderDevice()) {
        input->Render(payload);
    }
}

}  // namespace audio
}  // namespace media
}  // namespace tavrin
