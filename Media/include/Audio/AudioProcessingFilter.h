#pragma once

#include "Common/Container/ThreadsafeLookupTable.h"
#include "Media/IMediaSource.h"
#include "Pipeline/Audio/AudioChannels.h"
#include "Pipeline/PayloadFlows.h"
#include "Pipeline/PayloadIdentifier.h"

#include <boost/functional/hash.hpp>

#include <cstdint>
#include <memory>
#include <mutex>

namespace tavrin {
namespace disposable {
class IDisposable;
}  // namespace disposable
namespace event {
class EventHandlerFactory;
}  // namespace event
namespace logging {
class Logger;
}  // namespace logging
namespace media {
class RenderDeviceSink;
namespace audio {

class IAudioPipelineBuilder;

// Runs each audio stream through a pipeline of its own, built by the audio pipeline builder on the
// stream's first payload; what the pipeline emits goes to the sink of that first payload. Other media
// pass straight on. Fed by one thread at a time.
class AudioProcessingFilter final : public pipeline::ISharedPayloadFilter {
public:
    static constexpr uint32_t kPipelineBuckets = 19;

    AudioProcessingFilter(const std::shared_ptr<event::EventHandlerFactory>& eventHandlerFactory,
                          const std::shared_ptr<IAudioPipelineBuilder>& audioPipelineBuilder,
                          pipeline::audio::AudioChannels audioChannels, uint64_t sampleRate,
                          const std::shared_ptr<logging::Logger>& logger);
    ~AudioProcessingFilter() override;

    void Print(std::ostream* stream) const override;
    // Throws what the builder throws for the payload whose stream it was building.
    void ApplyFilter(pipeline::SharedPayloadFlow payload, const pipeline::SharedPayloadSinkHandler& sink) override;

private:
    // The input of a processing pipeline: the render device the pipeline attaches, held weakly. The
    // pipeline may attach or detach on its own threads while payloads flow.
    class ProcessingPipelineFeedingSource final : public IMediaSource {
    public:
        void Attach(const std::weak_ptr<IRenderDevice>& renderDevice) override;
        void Detach() override;
        std::shared_ptr<IMediaSourceControl> GetControls() const override { return nullptr; }
        std::shared_ptr<IRenderDevice> LockRenderDevice() const;

    private:
        mutable std::mutex mutex_;
        std::weak_ptr<IRenderDevice> renderDevice_;
    };

    struct ProcessingPipelineWithSource {
        ~ProcessingPipelineWithSource();

        std::shared_ptr<ProcessingPipelineFeedingSource> source;
        std::shared_ptr<RenderDeviceSink> sink;
        std::unique_ptr<disposable::IDisposable> pipeline;
    };

    std::shared_ptr<ProcessingPipelineWithSource> BuildPipeline(const pipeline::SharedPayloadSinkHandler& sink) const;

    const std::shared_ptr<event::EventHandlerFactory> eventHandlerFactory_;
    const std::shared_ptr<IAudioPipelineBuilder> audioPipelineBuilder_;
    const pipeline::audio::AudioChannels audioChannels_;
    const uint64_t sampleRate_;
    const std::shared_ptr<logging::Logger> logger_;
    container::ThreadsafeLookupTable<pipeline::PayloadIdentifier, std::shared_ptr<ProcessingPipelineWithSource>,
                                     boost::hash<pipeline::PayloadIdentifier>>
        pipelines_{kPipelineBuckets};
};

}  // namespace audio
}  // namespace media
}  // namespace tavrin
