#pragma once

#include "Common/Network/IDispatchingStrategy.h"
#include "Common/Random/IRandomFloatGenerator.h"

#include <cstdint>
#include <memory>

namespace tavrin {
namespace network {

// Random loss in chains: a packet starts a chain with the drop rate, and the chain drops that
// packet and the next ones, `dropCount` in all. With a count of 2 or more, `dropCount` packets
// then pass before the next draw; with a count of 1 every packet is an independent draw.
class SuccessiveDispatchStrategy : public IDispatchingStrategy {
public:
    // The generator draws from [0, 1). Fails (TavrinException) for a rate outside [0, 1], a count
    // of 0 or a missing generator.
    SuccessiveDispatchStrategy(const std::shared_ptr<random::IRandomFloatGenerator>& generator, float dropRate,
                               uint32_t dropCount);

    void Print(std::ostream* stream) const override;
    bool ShouldDispatchPacket(const std::shared_ptr<IDispatchablePacket>& packet,
                              std::chrono::microseconds* delay) override;

private:
    const std::shared_ptr<random::IRandomFloatGenerator> generator_;
    const float dropRate_;
    const uint32_t dropCount_;
    uint32_t remainingDrops_ = 0;
    uint32_t remainingPasses_ = 0;
};

}  // namespace network
}  // namespace tavrin
