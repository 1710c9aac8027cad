#pragma once

#include "Media/Audio/IAudioSignalGeneratorFactory.h"

#include <memory>

namespace tavrin {
namespace memory {
class BufferFactory;
}  // namespace memory
namespace media {
namespace audio {

// Makes generators of silent audio.
class SilenceAudioSignalGeneratorFactory final : public IAudioSignalGeneratorFactory {
public:
    explicit SilenceAudioSignalGeneratorFactory(const std::shared_ptr<const memory::BufferFactory>& bufferFactory)
        : bufferFactory_(bufferFactory) {}

    std::shared_ptr<IAudioSignalGenerator> CreateSignalGenerator(
        const pipeline::audio::AudioChannels& channels, const uint64_t& sampleRate,
        const std::chrono::microseconds& frameDuration) const override;

    const std::shared_ptr<const memory::BufferFactory>& GetBufferFactory() const { return bufferFactory_; }

private:
    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
};

}  // namespace audio
}  // namespace media
}  // namespace tavrin
