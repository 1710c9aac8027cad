#pragma once

#include "Pipeline/Audio/Audio.h"
#include "Pipeline/Audio/AudioChannels.h"
#include "Pipeline/MediaProtocol.h"
#include "Pipeline/PayloadFlows.h"

#include <memory>
#include <vector>

namespace tavrin {
namespace media {
namespace audio {

// Builds converters (resamplers) of audio between sample rates, channel layouts and sample formats.
// Each output property stays as the input has it unless its setter is called.
class IAudioConverterBuilder {
public:
    using SampleRate = pipeline::audio::Audio::SampleRate;

    virtual ~IAudioConverterBuilder() = default;

    // The conversion filters, in pipeline order; new filters on every call.
    virtual std::vector<std::shared_ptr<pipeline::ISharedPayloadFilter>> BuildConversionFilters() const = 0;
    virtual IAudioConverterBuilder& WithOutputMediaProtocol(const pipeline::MediaProtocol& protocol) = 0;
    virtual IAudioConverterBuilder& WithOutputAudioChannels(const pipeline::audio::AudioChannels& channels) = 0;
    virtual IAudioConverterBuilder& WithOutputAudioSampleRate(const SampleRate& sampleRate) = 0;
    virtual IAudioConverterBuilder& WithAcceptableOutputAudioSampleRates(const std::vector<SampleRate>& rates) = 0;
};

}  // namespace audio
}  // namespace media
}  // namespace tavrin
