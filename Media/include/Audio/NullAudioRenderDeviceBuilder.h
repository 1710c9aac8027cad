#pragma once

#include "Media/Audio/IAudioRenderDeviceBuilder.h"
#include "Media/NullRenderDevice.h"

#include <memory>

namespace tavrin {
namespace event {
class EventHandlerFactory;
}  // namespace event
namespace media {
namespace audio {

// Builds audio render devices that play nothing.
class NullAudioRenderDeviceBuilder final : public IAudioRenderDeviceBuilder {
public:
    explicit NullAudioRenderDeviceBuilder(const std::shared_ptr<event::EventHandlerFactory>& eventHandlerFactory)
        : eventHandlerFactory_(eventHandlerFactory) {}

    std::shared_ptr<IRenderDevice> BuildRenderDevice() override { return std::make_shared<NullRenderDevice>(); }
    IAudioRenderDeviceBuilder& WithFramesPerSecond(uint32_t) override { return *this; }
    IAudioRenderDeviceBuilder& WithAudioChannels(pipeline::audio::AudioChannels) override { return *this; }
    IAudioRenderDeviceBuilder& WithAudioSampleRate(uint32_t) override { return *this; }
    IAudioRenderDeviceBuilder& WithAudioEchoCancelationMode(AudioEchoCancelationMode) override { return *this; }

private:
    const std::shared_ptr<event::EventHandlerFactory> eventHandlerFactory_;
};

}  // namespace audio
}  // namespace media
}  // namespace tavrin
