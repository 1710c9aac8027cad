#pragma once

#include "Common/Network/IDispatchingStrategy.h"

#include <memory>
#include <vector>

namespace tavrin {
namespace network {

// Several conditions at once: asks its strategies in order, with the same packet and delay, until
// one drops the packet. Their delays add up; strategies after a drop are not asked, so their state
// does not advance. An empty composite dispatches every packet at once.
class CompositeDispatchStrategy : public IDispatchingStrategy {
public:
    // Fails (TavrinException) for a missing strategy.
    explicit CompositeDispatchStrategy(const std::vector<std::shared_ptr<IDispatchingStrategy>>& strategies);

    // The printed forms of the strategies, back to back.
    void Print(std::ostream* stream) const override;
    bool ShouldDispatchPacket(const std::shared_ptr<IDispatchablePacket>& packet,
                              std::chrono::microseconds* delay) override;

private:
    const std::vector<std::shared_ptr<IDispatchingStrategy>> strategies_;
};

}  // namespace network
}  // namespace tavrin
