#pragma once

#include "Media/Audio/IAudioSignalGeneratorFactory.h"

#include <memory>

namespace tavrin {
namespace memory {
class BufferFactory;
}  // namespace memory
namespace media {
namespace audio {

// Makes generators of the audio test signal of synthetic sources.
class AudioTestSignalGeneratorFactory final : public IAudioSignalGeneratorFactory {
public:
    explicit AudioTestSignalGeneratorFactory(const std::shared_ptr<const memory::BufferFactory>& bufferFactory)
        : bufferFactory_(bufferFactory) {}

    // The 440 Hz pattern: step 1.0 between channels, half of full scale, 2-second period.
    std::shared_ptr<IAudioSignalGenerator> CreateSignalGenerator(
        const pipeline::audio::AudioChannels& channels, const uint64_t& sampleRate,
        const std::chrono::microseconds& frameDuration) const override;

private:
    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
};

}  // namespace audio
}  // namespace media
}  // namespace tavrin
