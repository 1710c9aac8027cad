#pragma once

#include "Protocol/Stun/StunRequestMessageTracker.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace stun {

// Trackers with the averages every endpoint uses (threshold 3 deviations growing by 1.2, fourth-root
// damping after 5 samples, weight 1/16 per second).
class StunRequestMessageTrackerFactory {
public:
    std::shared_ptr<StunRequestMessageTracker> CreateStunRequestMessageTracker() const;
};

}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
