#pragma once

#include "Media/Audio/IAudioConverterBuilder.h"

namespace tavrin {
namespace media {
namespace audio {

// The audio converter builder where the platform has no resampler of its own: no filters.
class NullAudioConverterBuilder final : public IAudioConverterBuilder {
public:
    Filters BuildConversionFilters() const override { return {}; }
    IAudioConverterBuilder& WithOutputMediaProtocol(pipeline::MediaProtocol) override { return *this; }
    IAudioConverterBuilder& WithOutputAudioChannels(pipeline::audio::AudioChannels) override { return *this; }
    IAudioConverterBuilder& WithOutputAudioSampleRate(uint64_t) override { return *this; }
    IAudioConverterBuilder& WithAcceptableOutputAudioSampleRates(std::vector<uint64_t>) override { return *this; }
};

}  // namespace audio
}  // namespace media
}  // namespace tavrin
