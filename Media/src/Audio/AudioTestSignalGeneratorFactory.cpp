/*
 * Creates test signal generators for a requested format, with the tone settings fixed here.
 */
#include "Media/Audio/AudioTestSignalGeneratorFactory.h"

#include "Media/Audio/AudioTestSignalGenerator.h"

namespace tavrin {
namespace media {
namespace audio {

std::shared_ptr<IAudioSignalGenerator> AudioTestSignalGeneratorFactory::CreateSignalGenerator(
    const pipeline::audio::AudioChannels& channels, const uint64_t& sampleRate,
    const std::chrono::microseconds& frameDuration) const {
    // With a frequency step of 1.0, channel i sounds at (i + 1) times the default frequency; 0.5
    // is half of full scale.
    return std::make_shared<AudioTestSignalGenerator>(channels, sampleRate, frameDuration, bufferFactory_,
                                                      AudioTestSignalGenerator::kDefaultFrequency, 1.0, 0.5,
                                                      AudioTestSignalGenerator::kDefaultPatternPeriod);
}

}  // namespace audio
}  // namespace media
}  // namespace tavrin
