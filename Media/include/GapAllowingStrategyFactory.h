#pragma once

#include "Media/IGapHandlingStrategyFactory.h"

namespace tavrin {
namespace media {

// Makes strategies that leave gaps between successive payloads as they are.
class GapAllowingStrategyFactory final : public IGapHandlingStrategyFactory {
public:
    // A new strategy on every call; the observables are not subscribed.
    std::shared_ptr<IGapHandlingStrategy> CreateStrategy(
        const std::shared_ptr<DurationObservable>& maxGapToIgnore,
        const std::shared_ptr<DurationObservable>& maxFillableGapSize) const override;
};

}  // namespace media
}  // namespace tavrin
