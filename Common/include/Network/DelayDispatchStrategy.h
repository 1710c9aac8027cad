#pragma once

#include "Common/Network/IDispatchingStrategy.h"

#include <chrono>

namespace tavrin {
namespace network {

// A constant extra delay for every packet.
class DelayDispatchStrategy : public IDispatchingStrategy {
public:
    // Fails (TavrinException) for a negative or oversized delay.
    explicit DelayDispatchStrategy(const std::chrono::milliseconds& delay);

    void Print(std::ostream* stream) const override;
    bool ShouldDispatchPacket(const std::shared_ptr<IDispatchablePacket>& packet,
                              std::chrono::microseconds* delay) override;

private:
    const std::chrono::milliseconds delay_;
};

}  // namespace network
}  // namespace tavrin
