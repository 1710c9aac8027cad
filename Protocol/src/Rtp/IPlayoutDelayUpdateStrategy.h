#pragma once

#include "Common/Environment/ITimeProvider.h"

#include <chrono>

namespace tavrin {
namespace protocol {
namespace rtp {

// Supplies the minimum playout delay a sender announces, moving it toward a target.
class IPlayoutDelayUpdateStrategy {
public:
    virtual ~IPlayoutDelayUpdateStrategy() = default;

    virtual std::chrono::milliseconds GetCurrentValue() const = 0;
    virtual void SetTargetValue(const std::chrono::milliseconds& target) = 0;
    // Steps the value toward the target for the time given and returns it.
    virtual std::chrono::milliseconds ComputeUpdatedValue(
        const environment::ITimeProvider::SteadyClockTimePoint& now) = 0;
};

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
