/*
 * Adds the channel layout and sample rate to the general media source builder; both setters return
 * the audio type, so they chain in either order.
 */
#pragma once

#include "Media/IMediaSourceBuilder.h"
#include "Pipeline/Audio/AudioChannels.h"

#include <cstdint>

namespace tavrin {
namespace media {
namespace audio {

class IAudioSourceBuilder : public IMediaSourceBuilder {
public:
    virtual IAudioSourceBuilder& WithAudioChannels(pipeline::audio::AudioChannels channels) = 0;
    virtual IAudioSourceBuilder& WithAudioSampleRate(uint64_t sampleRate) = 0;
};

}  // namespace audio
}  // namespace media
}  // namespace tavrin
