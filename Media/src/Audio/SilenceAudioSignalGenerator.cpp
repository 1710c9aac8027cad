#include "Media/Audio/SilenceAudioSignalGenerator.h"

#include "Common/Memory/Buffer.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/System/Checks.h"
#include "Pipeline/Audio/Audio.h"

#include <cstring>
#include <fstream>
#include <random>

namespace tavrin {
namespace media {
namespace audio {

using pipeline::audio::Audio;

SilenceAudioSignalGenerator::SilenceAudioSignalGenerator(
    const pipeline::audio::AudioChannels& channels, const uint64_t& sampleRate,
    const std::chrono::microseconds& frameDuration, const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
    double noiseLevel, const std::shared_ptr<random::RandomNumberGeneratorFactory>& randomFactory)
    : channels_(channels),
      sampleRate_(sampleRate),
      frameDuration_(frameDuration),
      noiseLevel_(noiseLevel),
      bufferFactory_(bufferFactory),
      randomFactory_(randomFactory) {
    TAVRIN_CHECK(channels_ != pipeline::audio::AudioChannels::kNone && sampleRate_ > 0,
                 "An audio signal generator needs channels and a sample rate, not [" << channels << "] at ["
                                                                                     << sampleRate << "Hz]");
}

std::shared_ptr<const memory::IBuffer> SilenceAudioSignalGenerator::GenerateFrame(
    std::chrono::microseconds* frameDuration) {
    const uint64_t samples = Audio::GetNumberOfSamplesPositive(frameDuration_, Audio::Hertz(sampleRate_));
    if (frameDuration != nullptr) {
        *frameDuration = frameDuration_;
    }
    const size_t size = samples * static_cast<size_t>(channels_) * sizeof(int16_t);
    // The factory's blocks come zeroed: silence needs no writing.
    auto frame = bufferFactory_->CreateBuffer(size, bufferFactory_->CalculateBufferCapacity(size));
    if (noiseLevel_ > 0 && size != 0) {
        uint32_t seed = 0;
        std::ifstream device("/dev/urandom", std::ios::binary);
        device.read(reinterpret_cast<char*>(&seed), sizeof(seed));
        std::minstd_rand generator(seed % 2147483647u == 0 ? 1 : seed % 2147483647u);
        std::uniform_int_distribution<int32_t> noise(-32767, 32767);
        uint8_t* target = frame->GetDirectPointer(0, size)->GetPointer();
        for (size_t index = 0; index < size / sizeof(int16_t); ++index) {
            const auto sample = static_cast<int16_t>(noise(generator));
            std::memcpy(target + index * sizeof(int16_t), &sample, sizeof(sample));
        }
    }
    return frame;
}

}  // namespace audio
}  // namespace media
}  // namespace tavrin
