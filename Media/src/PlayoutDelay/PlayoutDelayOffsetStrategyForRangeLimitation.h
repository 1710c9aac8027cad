/*
 * Clamps a proposed offset to a closed range fixed at construction, changing the caller's values
 * in place. It returns true on each path, so it corrects proposals but never vetoes one.
 */
#pragma once

#include "Media/PlayoutDelay/IPlayoutDelayOffsetStrategy.h"

#include "Common/System/Checks.h"

namespace tavrin {
namespace media {
namespace playoutdelay {

// Keeps a proposal inside the room the publisher's playout delay leaves; starts and overrides pass.
class PlayoutDelayOffsetStrategyForRangeLimitation final : public IPlayoutDelayOffsetStrategy {
public:
    PlayoutDelayOffsetStrategyForRangeLimitation(std::chrono::milliseconds minimum, std::chrono::milliseconds maximum)
        : minimum_(minimum), maximum_(maximum) {}

    bool TryUpdateOffset(const environment::ITimeProvider::SteadyClockTimePoint& /*now*/,
                         const std::chrono::milliseconds& /*currentOffset*/, PlayoutDelayOffsetSource* source,
                         std::chrono::milliseconds* newOffset) override {
        if (*source == PlayoutDelayOffsetSource::PreStart || *source == PlayoutDelayOffsetSource::Override) {
            return true;
        }
        // With a range of -100 to 200 ms, a proposal of -150 becomes -100 and keeps its source,
        // while 250 becomes 200 and is relabelled MaximumOffsetLimit. A proposal equal to either
        // bound passes unchanged.
        if (*newOffset < minimum_) {
            TAVRIN_DEBUG_ASSERT(*source != PlayoutDelayOffsetSource::None,
                                "Missing playout delay offset source while reaching minimum offset");
            *newOffset = minimum_;
        } else if (*newOffset > maximum_) {
            *newOffset = maximum_;
            *source = PlayoutDelayOffsetSource::MaximumOffsetLimit;
        }
        return true;
    }

private:
    const std::chrono::milliseconds minimum_;
    const std::chrono::milliseconds maximum_;
};

}  // namespace playoutdelay
}  // namespace media
}  // namespace tavrin
