/*
 * Makes a new GapAllowingStrategy per call and ignores both duration observables, since that
 * strategy has no limits to follow.
 */
#include "Media/GapAllowingStrategyFactory.h"

#include "GapAllowingStrategy.h"

namespace tavrin {
namespace media {

std::shared_ptr<IGapHandlingStrategy> GapAllowingStrategyFactory::CreateStrategy(
    const std::shared_ptr<DurationObservable>&, const std::shared_ptr<DurationObservable>&) const {
    return std::make_shared<GapAllowingStrategy>();
}

}  // namespace media
}  // namespace tavrin
