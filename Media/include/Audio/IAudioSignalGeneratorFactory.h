#pragma once

#include "Pipeline/Audio/AudioChannels.h"

#include <chrono>
#include <cstdint>
#include <memory>

namespace tavrin {
namespace media {
namespace audio {

class IAudioSignalGenerator;

// Makes generators of audio signals.
class IAudioSignalGeneratorFactory {
public:
    virtual ~IAudioSignalGeneratorFactory() = default;

    // A generator of frames of that duration in that layout at that rate (Hz).
    virtual std::shared_ptr<IAudioSignalGenerator> CreateSignalGenerator(
        const pipeline::audio::AudioChannels& channels, const uint64_t& sampleRate,
        const std::chrono::microseconds& frameDuration) const = 0;
};

}  // namespace audio
}  // namespace media
}  // namespace tavrin
