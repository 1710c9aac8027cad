#pragma once

#include "Container/ThreadsafeSet.h"
#include "Environment/ITimer.h"
#include "Network/IDispatchingController.h"
#include "Network/IDispatchingStrategy.h"
#include "Network/ITimerFactory.h"
#include "Threading/IDispatcher.h"

#include <memory>

namespace tavrin {
namespace network {

// Carries out its strategy's decision for each packet: drops it, dispatches it at once on the
// dispatcher, or dispatches it from a timer of its own when the delay has passed. Packets keep no
// order between them; a strategy that wants one builds it into its delays.
//
// Pending timers outlive the controller: a packet held back when the controller is destroyed
// still leaves when its timer expires.
class DispatchingController : public IDispatchingController,
                              public std::enable_shared_from_this<DispatchingController> {
public:
    using PendingTimerSet = container::ThreadsafeSet<std::shared_ptr<environment::ITimer>>;

    DispatchingController(const std::shared_ptr<ITimerFactory>& timerFactory,
                          const std::shared_ptr<threading::IDispatcher>& dispatcher,
                          const std::shared_ptr<IDispatchingStrategy>& strategy);

    // Any thread. Decisions of all controllers are serialised (see the source); the strategy's
    // exceptions pass to the caller.
    void Process(const std::shared_ptr<IDispatchablePacket>& packet) override;

    // Packets held back whose timers have not fired yet.
    size_t GetPendingPacketCount() const { return pendingTimers_->Size(); }

private:
    void DispatchLater(const std::shared_ptr<IDispatchablePacket>& packet, const std::chrono::microseconds& delay);

    const std::shared_ptr<ITimerFactory> timerFactory_;
    const std::shared_ptr<threading::IDispatcher> dispatcher_;
    const std::shared_ptr<IDispatchingStrategy> strategy_;
    // Shared with the timers' handlers, which keep it (and their timers) alive until they fire.
    const std::shared_ptr<PendingTimerSet> pendingTimers_;
};

}  // namespace network
}  // namespace tavrin
