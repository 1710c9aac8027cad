/*
 * Creates gap strategies that share this factory's helpers and logger, while both limits come from
 * the caller's observables.
 */
#include "Media/Audio/ZeroFillGapHandlingStrategyFactory.h"

#include "Audio/ZeroFillGapHandlingStrategy.h"
#include "Media/Audio/SilenceAudioSignalGeneratorFactory.h"

namespace tavrin {
namespace media {
namespace audio {

std::shared_ptr<IGapHandlingStrategy> ZeroFillGapHandlingStrategyFactory::CreateStrategy(
    const std::shared_ptr<DurationObservable>& maxGapToIgnore,
    const std::shared_ptr<DurationObservable>& maxFillableGapSize) const {
    // The strategy accepts any signal generator factory; passing the silence one here decides what
    // the gaps are filled with.
    return std::make_shared<ZeroFillGapHandlingStrategy>(maxGapToIgnore, maxFillableGapSize, bufferFactory_,
                                                         payloadFactory_, silenceAudioSignalGeneratorFactory_, logger_);
}

}  // namespace audio
}  // namespace media
}  // namespace tavrin
