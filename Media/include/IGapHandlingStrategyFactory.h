#pragma once

#include "Common/Observable/IObservable.h"

#include <chrono>
#include <exception>
#include <memory>

namespace tavrin {
namespace media {

class IGapHandlingStrategy;

// Makes the strategies that decide what fills a gap between successive payloads.
class IGapHandlingStrategyFactory {
public:
    using DurationObservable = observable::IObservable<std::chrono::microseconds, std::exception>;

    virtual ~IGapHandlingStrategyFactory() = default;

    // maxGapToIgnore: the largest gap to leave alone; maxFillableGapSize: the largest gap that may
    // be filled. Both may change while the pipeline runs.
    virtual std::shared_ptr<IGapHandlingStrategy> CreateStrategy(
        const std::shared_ptr<DurationObservable>& maxGapToIgnore,
        const std::shared_ptr<DurationObservable>& maxFillableGapSize) const = 0;
};

}  // namespace media
}  // namespace tavrin
