#pragma once

#include "Pipeline/Audio/AudioChannels.h"
#include "Pipeline/IPayloadFilter2.h"
#include "Pipeline/MediaProtocol.h"
#include "Pipeline/PayloadFlows.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace tavrin {
namespace media {
namespace audio {

// Builds converters (resamplers) of audio between sample rates, channel layouts and sample formats.
class IAudioConverterBuilder {
public:
    using Filters = std::vector<std::shared_ptr<pipeline::IPayloadFilter2<pipeline::SharedPayloadFlow>>>;

    virtual ~IAudioConverterBuilder() = default;

    // New filters on every call, in the order a pipeline runs them.
    virtual Filters BuildConversionFilters() const = 0;
    virtual IAudioConverterBuilder& WithOutputMediaProtocol(pipeline::MediaProtocol protocol) = 0;
    virtual IAudioConverterBuilder& WithOutputAudioChannels(pipeline::audio::AudioChannels channels) = 0;
    virtual IAudioConverterBuilder& WithOutputAudioSampleRate(uint64_t sampleRate) = 0;
    virtual IAudioConverterBuilder& WithAcceptableOutputAudioSampleRates(std::vector<uint64_t> sampleRates) = 0;
};

}  // namespace audio
}  // namespace media
}  // namespace tavrin
