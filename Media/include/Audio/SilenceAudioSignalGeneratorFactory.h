#pragma once

#include "Media/Audio/IAudioSignalGeneratorFactory.h"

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

// Makes generators of silent audio, or of noise for a noise level above 0 (clamped into [0, 1]).
class SilenceAudioSignalGeneratorFactory final : public IAudioSignalGeneratorFactory {
public:
    explicit SilenceAudioSignalGeneratorFactory(
        const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
        const std::shared_ptr<random::RandomNumberGeneratorFactory>& randomFactory = nullptr, double noiseLevel = 0)
        : bufferFactory_(bufferFactory),
          randomFactory_(randomFactory),
          noiseLevel_(noiseLevel <= 0 ? 0 : (noiseLevel > 1 ? 1 : noiseLevel)) {}

    std::shared_ptr<IAudioSignalGenerator> CreateSignalGenerator(
        const pipeline::audio::AudioChannels& channels, const uint64_t& sampleRate,
        const std::chrono::microseconds& frameDuration) const override;

    const std::shared_ptr<const memory::BufferFactory>& GetBufferFactory() const { return bufferFactory_; }

private:
    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
    const std::shared_ptr<random::RandomNumberGeneratorFactory> randomFactory_;
    const double noiseLevel_;
};

}  // namespace audio
}  // namespace media
}  // namespace tavrin
