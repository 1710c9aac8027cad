/*
 * Hands out a shared factory for AudioIntensityDetectionStrategy objects, itself constructed with
 * bufferFactory_; the caller receives a maker of strategies rather than a strategy, and sees the
 * product only as a const IIntensityDetectionStrategy.
 */
#include "Media/IntensityDetectionStrategyFactory.h"

#include "Common/Generic/TrivialFactory.h"
#include "Media/Audio/AudioIntensityDetectionStrategy.h"

namespace tavrin {
namespace media {

std::shared_ptr<const IntensityDetectionStrategyFactory::StrategyFactory>
IntensityDetectionStrategyFactory::CreateAudioIntensityDetectionStrategyFactory() const {
    return std::make_shared<
        const generic::TrivialFactory<audio::AudioIntensityDetectionStrategy, const IIntensityDetectionStrategy,
                                      meta::TypeList<std::shared_ptr<const memory::BufferFactory>>, meta::TypeList<>>>(
        bufferFactory_);
}

}  // namespace media
}  // namespace tavrin
