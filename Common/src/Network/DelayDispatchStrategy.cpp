/*
 * Lets every packet through and adds one fixed delay, checked at construction, to the delay the
 * caller passes in.
 */
#include "Common/Network/DelayDispatchStrategy.h"

#include "Network/DispatchStrategyUtilities.h"

namespace tavrin {
namespace network {

DelayDispatchStrategy::DelayDispatchStrategy(const std::chrono::milliseconds& delay) : delay_(delay) {
    DispatchStrategyUtilities::CheckMilliseconds(delay_, "Delay");
}

void DelayDispatchStrategy::Print(std::ostream* stream) const {
    *stream << "DelayDispatchStrategy[delay_= " << delay_.count() << "ms"
            << "]";
}

bool DelayDispatchStrategy::ShouldDispatchPacket(const std::shared_ptr<IDispatchablePacket>&,
                                                 std::chrono::microseconds* delay) {
    // The milliseconds convert to microseconds here, so a delay_ of 5 ms adds 5000 to *delay.
    DispatchStrategyUtilities::AddDelay(delay, delay_);
    return true;
}

}  // namespace network
}  // namespace tavrin
