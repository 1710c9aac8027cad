#pragma once

#include "Common/Container/ThreadsafeSet.h"
#include "Common/Environment/ITimer.h"
#include "Common/Network/IDispatchingController.h"
#include "Common/Network/IDispatchingStrategy.h"
#include "Common/Network/ITimerFactory.h"
#include "Common/Threading/IDispatcher.h"
#include "Network/PacketReleaseQueue.h"

#include <atomic>
#include <functional>
#include <memory>

namespace tavrin {
namespace network {

// Carries out its strategy's decision for each packet: drops it, dispatches it at once on the
// dispatcher, or dispatches it from a timer of its own when the delay has passed. Packets keep no
// order between them unless the controller is told to keep it (byte streams): then a packet whose
// delay has passed also waits for every packet processed before it.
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

    // From now on packets leave in the order they were processed: a packet's release time is the
    // later of its own and its predecessor's. Drops stay drops. Set before the first packet.
    void KeepSubmissionOrder() { keepOrder_ = true; }
    bool KeepsSubmissionOrder() const { return keepOrder_; }

    // Packets held back: by their timers, and when keeping order, those waiting for an earlier one.
    size_t GetPendingPacketCount() const { return keepOrder_ ? releaseQueue_->Size() : pendingTimers_->Size(); }

private:
    void ProcessInOrder(const std::shared_ptr<IDispatchablePacket>& packet, const std::chrono::microseconds& delay);
    // Arms a timer that runs `onTimeout` once the delay has passed.
    void StartTimer(const std::chrono::microseconds& delay, std::function<void()>&& onTimeout);

    const std::shared_ptr<ITimerFactory> timerFactory_;
    const std::shared_ptr<threading::IDispatcher> dispatcher_;
    const std::shared_ptr<IDispatchingStrategy> strategy_;
    // Shared with the timers' handlers, which keep it (and their timers) alive until they fire.
    const std::shared_ptr<PendingTimerSet> pendingTimers_;
    // Shared with the timers' handlers and the dispatcher's work, like the pending timers.
    const std::shared_ptr<PacketReleaseQueue> releaseQueue_;
    std::atomic<bool> keepOrder_{false};
};

}  // namespace network
}  // namespace tavrin
