#include "Media/Audio/SilenceAudioSignalGenerator.h"

#include "Common/Memory/Buffer.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/System/Checks.h"
#include "Pipeline/Audio/Audio.h"

namespace tavrin {
namespace media {
namespace audio {

using pipeline::audio::Audio;

SilenceAudioSignalGenerator::SilenceAudioSignalGenerator(
    const pipeline::audio::AudioChannels& channels, const uint64_t& sampleRate,
    const std::chrono::microseconds& frameDuration, const std::shared_ptr<const memory::BufferFactory>& bufferFactory)
    : channels_(channels), sampleRate_(sampleRate), frameDuration_(frameDuration), bufferFactory_(bufferFactory) {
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
    return bufferFactory_->CreateBuffer(size, bufferFactory_->CalculateBufferCapacity(size));
}

}  // namespace audio
}  // namespace media
}  // namespace tavrin
