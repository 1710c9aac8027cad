#pragma once

#include "Media/PlayoutDelay/IPlayoutDelayOffsetStrategy.h"

#include <initializer_list>
#include <memory>
#include <vector>

namespace tavrin {
namespace media {
namespace playoutdelay {

// Runs its rules in order, each seeing what the ones before proposed; the first veto ends the chain.
class PlayoutDelayOffsetCompositeStrategy final : public IPlayoutDelayOffsetStrategy {
public:
    PlayoutDelayOffsetCompositeStrategy(std::initializer_list<std::shared_ptr<IPlayoutDelayOffsetStrategy>> strategies)
        : strategies_(strategies) {}

    bool TryUpdateOffset(const environment::ITimeProvider::SteadyClockTimePoint& now,
                         const std::chrono::milliseconds& currentOffset, PlayoutDelayOffsetSource* source,
                         std::chrono::milliseconds* newOffset) override {
        if (strategies_.empty()) {
            return false;
        }
        for (const auto& strategy : strategies_) {
            if (!strategy->TryUpdateOffset(now, currentOffset, source, newOffset)) {
                return false;
            }
        }
        return true;
    }

private:
    const std::vector<std::shared_ptr<IPlayoutDelayOffsetStrategy>> strategies_;
};

}  // namespace playoutdelay
}  // namespace media
}  // namespace tavrin
