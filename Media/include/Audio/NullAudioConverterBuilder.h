#pragma once

#include "Media/Audio/IAudioConverterBuilder.h"

namespace tavrin {
namespace media {
namespace audio {

// The audio converter builder where the platform has no resampler of its own: it converts nothing,
// and its conversion stage is empty.
class NullAudioConverterBuilder final : public IAudioConverterBuilder {
public:
    std::vector<std::shared_ptr<pipeline::ISharedPayloadFilter>> BuildConversionFilters() const override { return {}; }
    IAudioConverterBuilder& WithOutputMediaProtocol(const pipeline::MediaProtocol&) override { return *this; }
    IAudioConverterBuilder& WithOutputAudioChannels(const pipeline::audio::AudioChannels&) override { return *this; }
    IAudioConverterBuilder& WithOutputAudioSampleRate(const SampleRate&) override { return *this; }
    IAudioConverterBuilder& WithAcceptableOutputAudioSampleRates(const std::vector<SampleRate>&) override {
        return *this;
    }
};

}  // namespace audio
}  // namespace media
}  // namespace tavrin
