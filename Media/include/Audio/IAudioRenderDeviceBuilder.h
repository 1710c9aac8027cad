#pragma once

#include "Pipeline/Audio/AudioChannels.h"

#include <cstdint>
#include <memory>

namespace tavrin {
namespace media {

class IRenderDevice;

namespace audio {

enum class AudioEchoCancelationMode : int32_t;

// Builds the device that plays decoded audio; every setting returns the builder.
class IAudioRenderDeviceBuilder {
public:
    virtual ~IAudioRenderDeviceBuilder() = default;

    virtual std::shared_ptr<IRenderDevice> BuildRenderDevice() = 0;
    virtual IAudioRenderDeviceBuilder& WithFramesPerSecond(uint32_t framesPerSecond) = 0;
    virtual IAudioRenderDeviceBuilder& WithAudioChannels(pipeline::audio::AudioChannels channels) = 0;
    virtual IAudioRenderDeviceBuilder& WithAudioSampleRate(uint32_t sampleRateInHz) = 0;
    // Mode 0 leaves echo cancellation to the device.
    virtual IAudioRenderDeviceBuilder& WithAudioEchoCancelationMode(AudioEchoCancelationMode mode) = 0;
};

}  // namespace audio
}  // namespace media
}  // namespace tavrin
