#pragma once

#include "Common/Logging/Logger.h"
#include "Common/Network/IDispatchingStrategy.h"
#include "Common/Random/IRandomFloatGenerator.h"

#include <chrono>
#include <cstdint>
#include <memory>

namespace tavrin {
namespace network {

// Random extra delays, so that packets overtake each other: a share of the packets (the
// out-of-order rate) is held back by a random amount between 0 and the maximum delay.
class OutOfOrderDispatchStrategy : public IDispatchingStrategy {
public:
    // The generators draw from [0, 1): one decides, the other sizes the delay. Fails
    // (TavrinException) for a rate outside [0, 1], a negative or oversized maximum, or a missing
    // generator or logger.
    OutOfOrderDispatchStrategy(const std::shared_ptr<random::IRandomFloatGenerator>& decisionGenerator,
                               const std::shared_ptr<random::IRandomFloatGenerator>& amountGenerator,
                               float outOfOrderRate, const std::chrono::milliseconds& maxMillisecondsDelay,
                               const std::shared_ptr<logging::Logger>& logger);

    void Print(std::ostream* stream) const override;
    bool ShouldDispatchPacket(const std::shared_ptr<IDispatchablePacket>& packet,
                              std::chrono::microseconds* delay) override;

private:
    const std::shared_ptr<random::IRandomFloatGenerator> decisionGenerator_;
    const std::shared_ptr<random::IRandomFloatGenerator> amountGenerator_;
    const float outOfOrderRate_;
    const int64_t maxMillisecondsDelay_;
    const std::shared_ptr<logging::Logger> logger_;
    // Of the delays given, in milliseconds.
    double averageDelay_ = 0.0;
    uint64_t delayedPacketCount_ = 0;
};

}  // namespace network
}  // namespace tavrin
