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
namespace media {
namespace audio {

// Frames of zero samples, floor(duration x rate) samples per channel each.
class SilenceAudioSignalGenerator final : public IAudioSignalGenerator {
public:
    SilenceAudioSignalGenerator(const pipeline::audio::AudioChannels& channels, const uint64_t& sampleRate,
                                const std::chrono::microseconds& frameDuration,
                                const std::shared_ptr<const memory::BufferFactory>& bufferFactory);

    std::shared_ptr<const memory::IBuffer> GenerateFrame(std::chrono::microseconds* frameDuration) override;

private:
    const pipeline::audio::AudioChannels channels_;
    const uint64_t sampleRate_;
    const std::chrono::microseconds frameDuration_;
    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
};

}  // namespace audio
}  // namespace media
}  // namespace tavrin
