#include "Media/Audio/ZeroFillGapHandlingStrategyFactory.h"

#include "GapAllowingStrategy.h"

namespace tavrin {
namespace media {
namespace audio {

std::shared_ptr<IGapHandlingStrategy> ZeroFillGapHandlingStrategyFactory::CreateStrategy(
    const std::shared_ptr<DurationObservable>&, const std::shared_ptr<DurationObservable>&) const {
    return std::make_shared<GapAllowingStrategy>();
}

}  // namespace audio
}  // namespace media
}  // namespace tavrin
