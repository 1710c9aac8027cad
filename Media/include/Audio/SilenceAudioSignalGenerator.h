#pragma once

#include "Media/Audio/IAudioSignalGenerator.h"
#include "Pipeline/Audio/AudioChannels.h"

#include <chrono>
#include <cstdint>
#include <memory>

namespace tavrin {
namespace memory {
class BufferFactory;
}  // namespace memory
namespace random {
class RandomNumberGeneratorFactory;
}  // namespace random
namespace media {
namespace audio {

// Frames of floor(duration x rate) samples per channel each: zeros, or full-scale white noise when
// the noise level is above 0 (seeded from the random device anew for every frame).
class SilenceAudioSignalGenerator final : public IAudioSignalGenerator {
public:
    SilenceAudioSignalGenerator(const pipeline::audio::AudioChannels& channels, const uint64_t& sampleRate,
                                const std::chrono::microseconds& frameDuration,
                                const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
                                double noiseLevel = 0,
                                const std::shared_ptr<random::RandomNumberGeneratorFactory>& randomFactory = nullptr);

    std::shared_ptr<const memory::IBuffer> GenerateFrame(std::chrono::microseconds* frameDuration) override;

private:
    const pipeline::audio::AudioChannels channels_;
    const uint64_t sampleRate_;
    const std::chrono::microseconds frameDuration_;
    const double noiseLevel_;
    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
    const std::shared_ptr<random::RandomNumberGeneratorFactory> randomFactory_;
};

}  // namespace audio
}  // namespace media
}  // namespace tavrin
