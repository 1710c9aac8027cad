#include "Media/Audio/SilenceAudioSignalGeneratorFactory.h"

#include "Media/Audio/SilenceAudioSignalGenerator.h"

namespace tavrin {
namespace media {
namespace audio {

std::shared_ptr<IAudioSignalGenerator> SilenceAudioSignalGeneratorFactory::CreateSignalGenerator(
    const pipeline::audio::AudioChannels& channels, const uint64_t& sampleRate,
    const std::chrono::microseconds& frameDuration) const {
    return std::make_shared<SilenceAudioSignalGenerator>(channels, sampleRate, frameDuration, bufferFactory_,
                                                         noiseLevel_, randomFactory_);
}

}  // namespace audio
}  // namespace media
}  // namespace tavrin
