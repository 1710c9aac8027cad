#pragma once

#include "Media/Audio/IAudioSignalGenerator.h"
#include "Pipeline/Audio/AudioChannels.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

namespace tavrin {
namespace memory {
class BufferFactory;
}  // namespace memory
namespace media {
namespace audio {

// A tone per channel (channel i at frequency x (1 + step x i)) that alternates with silence every
// half pattern period, switching at zero crossings; channel 0 starts with its tone, the others
// silent. Frames never fall behind whole frame durations.
class AudioTestSignalGenerator final : public IAudioSignalGenerator {
public:
    static constexpr double kDefaultFrequency = 440.0;
    static constexpr std::chrono::microseconds kDefaultPatternPeriod{2000000};

    AudioTestSignalGenerator(const pipeline::audio::AudioChannels& channels, const uint64_t& sampleRate,
                             const std::chrono::microseconds& frameDuration,
                             const std::shared_ptr<const memory::BufferFactory>& bufferFactory, double frequency,
                             double channelFrequencyStep, double amplitude,
                             const std::chrono::microseconds& patternPeriod);

    std::shared_ptr<const memory::IBuffer> GenerateFrame(std::chrono::microseconds* frameDuration) override;

private:
    struct ChannelState {
        bool silent = false;
        bool armed = false;
        int16_t lastSample = 0;
        double burstStart = 0;
    };

    const size_t channels_;
    const uint64_t sampleRate_;
    const std::chrono::microseconds frameDuration_;
    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
    const double frequency_;
    const double channelFrequencyStep_;
    const double amplitude_;
    const double samplePeriod_;
    const double halfPeriod_;
    uint64_t frameCount_ = 0;
    uint64_t sampleCount_ = 0;
    double position_ = 0;
    std::vector<ChannelState> channelStates_;
};

}  // namespace audio
}  // namespace media
}  // namespace tavrin
