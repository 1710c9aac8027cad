#pragma once

#include "Media/PlayoutDelay/IPlayoutDelayOffsetStrategy.h"

namespace tavrin {
namespace media {
namespace playoutdelay {

// Steps the offset back to zero by 20 ms, then vetoes; an override passes.
class PlayoutDelayOffsetStrategyForStrictMode final : public IPlayoutDelayOffsetStrategy {
public:
    bool TryUpdateOffset(const environment::ITimeProvider::SteadyClockTimePoint& /*now*/,
                         const std::chrono::milliseconds& currentOffset, PlayoutDelayOffsetSource* source,
                         std::chrono::milliseconds* newOffset) override {
        if (*source == PlayoutDelayOffsetSource::Override) {
            return true;
        }
        const int64_t current = currentOffset.count();
        if (current == 0) {
            return false;
        }
        *newOffset = std::chrono::milliseconds(current > 20 ? current - 20 : (current < -20 ? current + 20 : 0));
        *source = PlayoutDelayOffsetSource::StrictMode;
        return true;
    }
};

}  // namespace playoutdelay
}  // namespace media
}  // namespace tavrin
