#pragma once

#include "Common/Generic/IFactory.h"
#include "Media/Audio/IAudioRenderDeviceBuilder.h"
#include "Pipeline/Audio/AudioChannels.h"
#include "Pipeline/PayloadFlows.h"

#include <boost/optional.hpp>

#include <cstdint>
#include <memory>

namespace tavrin {
namespace environment {
class ITimeProvider;
}  // namespace environment
namespace event {
class EventHandlerFactory;
}  // namespace event
namespace logging {
class Logger;
}  // namespace logging
namespace pipeline {
template <typename T>
class PayloadPipelineFactory2;
}  // namespace pipeline
namespace media {
class PayloadPipelineRenderDeviceFactory;
namespace audio {
class IAudioConverterBuilder;
namespace apple {

class CoreAudioVpioSourceRendererFactory;

// Builds audio render devices played out by the shared graph: payloads are converted to the graph's
// playback format and wait in a queue of 200 ms of frames for the graph to pull them; on the time
// provider's clock, audio the graph would pull late is skipped.
class CoreAudioRenderDeviceBuilder final : public IAudioRenderDeviceBuilder {
public:
    CoreAudioRenderDeviceBuilder(
        std::shared_ptr<const event::EventHandlerFactory> eventHandlerFactory,
        std::shared_ptr<const pipeline::PayloadPipelineFactory2<pipeline::SharedPayloadFlow>> pipelineFactory,
        std::shared_ptr<const PayloadPipelineRenderDeviceFactory> renderDeviceFactory,
        std::shared_ptr<const generic::IFactory<IAudioConverterBuilder, meta::TypeList<>>> converterBuilderFactory,
        std::shared_ptr<CoreAudioVpioSourceRendererFactory> sourceRendererFactory,
        std::shared_ptr<const environment::ITimeProvider> timeProvider, std::shared_ptr<logging::Logger> logger);

    std::shared_ptr<IRenderDevice> BuildRenderDevice() override;
    IAudioRenderDeviceBuilder& WithFramesPerSecond(uint32_t framesPerSecond) override;
    IAudioRenderDeviceBuilder& WithAudioChannels(pipeline::audio::AudioChannels channels) override;
    IAudioRenderDeviceBuilder& WithAudioSampleRate(uint32_t sampleRateInHz) override;
    IAudioRenderDeviceBuilder& WithAudioEchoCancelationMode(AudioEchoCancelationMode mode) override;

    // Frames the playback queue holds: 200 ms of frames at the rate, at least 1.
    static size_t PlaybackQueueFrames(uint64_t framesPerSecond);

private:
    const std::shared_ptr<const event::EventHandlerFactory> eventHandlerFactory_;
    const std::shared_ptr<const pipeline::PayloadPipelineFactory2<pipeline::SharedPayloadFlow>> pipelineFactory_;
    const std::shared_ptr<const PayloadPipelineRenderDeviceFactory> renderDeviceFactory_;
    const std::shared_ptr<const generic::IFactory<IAudioConverterBuilder, meta::TypeList<>>> converterBuilderFactory_;
    const std::shared_ptr<CoreAudioVpioSourceRendererFactory> sourceRendererFactory_;
    const std::shared_ptr<const environment::ITimeProvider> timeProvider_;
    const std::shared_ptr<logging::Logger> logger_;
    boost::optional<pipeline::audio::AudioChannels> channels_;
    uint64_t sampleRate_ = 0;
    uint64_t framesPerSecond_ = 0;
};

}  // namespace apple
}  // namespace audio
}  // namespace media
}  // namespace tavrin
