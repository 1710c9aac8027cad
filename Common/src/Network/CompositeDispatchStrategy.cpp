/*
 * Makes a list of dispatch strategies act as one. The list is checked for null entries once, on
 * construction, and is const afterwards, so the loops below call each entry without checking it.
 */
#include "Network/CompositeDispatchStrategy.h"

#include "Common/System/Checks.h"

namespace tavrin {
namespace network {

CompositeDispatchStrategy::CompositeDispatchStrategy(
    const std::vector<std::shared_ptr<IDispatchingStrategy>>& strategies)
    : strategies_(strategies) {
    for (size_t index = 0; index < strategies_.size(); ++index) {
        TAVRIN_CHECK(strategies_[index] != nullptr, "Composite dispatch strategy [" << index << "] is missing");
    }
}

void CompositeDispatchStrategy::Print(std::ostream* stream) const {
    for (const auto& strategy : strategies_) {
        strategy->Print(stream);
    }
}

bool CompositeDispatchStrategy::ShouldDispatchPacket(const std::shared_ptr<IDispatchablePacket>& packet,
                                                     std::chrono::microseconds* delay) {
    for (const auto& strategy : strategies_) {
        // Delay that earlier strategies added stays in the caller's value even though the packet
        // is dropped.
        if (!strategy->ShouldDispatchPacket(packet, delay)) {
            return false;
        }
    }
    return true;
}

}  // namespace network
}  // namespace tavrin
