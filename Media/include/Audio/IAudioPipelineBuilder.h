#pragma once

#include "Common/System/BitsPerSecond.h"
#include "Media/IPayloadPipelineBuilder.h"
#include "Pipeline/Audio/Audio.h"
#include "Pipeline/Audio/AudioChannels.h"

#include <cstdint>

namespace tavrin {
namespace media {
namespace audio {

// Assembles a stream's audio pipeline: the generic settings, and those of its audio codec stage.
class IAudioPipelineBuilder : public IPayloadPipelineBuilder {
public:
    ~IAudioPipelineBuilder() override = default;

    virtual IAudioPipelineBuilder& WithDesiredBitRateInBitsPerSecond(const system::BitsPerSecond& bitRate) = 0;
    virtual IAudioPipelineBuilder& WithAudioChannels(const pipeline::audio::AudioChannels& channels) = 0;
    virtual IAudioPipelineBuilder& WithAudioSampleRate(const pipeline::audio::Audio::SampleRate& sampleRate) = 0;
    // 0 to 100; a larger value is reported and leaves the setting as it was.
    virtual IAudioPipelineBuilder& WithAudioFecRedundancyPercentage(const uint64_t& percentage) = 0;
};

}  // namespace audio
}  // namespace media
}  // namespace tavrin
