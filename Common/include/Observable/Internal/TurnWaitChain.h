#pragma once

#include <atomic>
#include <thread>

namespace tavrin {
namespace observable {
namespace internal {

// Wait cycles between delivery turns. A thread that holds the turn of one subject and pushes into a second one
// whose turn another thread holds waits; if that thread in turn waits for the first subject, directly or through
// more threads and subjects, neither ever goes on. Before a push waits for a turn, it follows the chain of
// turn holders and of the turns they wait for, under one process-wide lock; when the chain comes back to the
// pushing thread, waiting would close a cycle and the push must not wait. Only pushes that have to wait anyway
// take the lock.
class TurnWaitChain {
public:
    // The thread holding a subject's turn (no thread while none does); identifies the subject in the chain.
    using TurnHolder = std::atomic<std::thread::id>;

    // One waiting thread, linked into the process-wide list while it waits.
    class Waiter {
    public:
        Waiter() = default;
        Waiter(const Waiter&) = delete;
        Waiter& operator=(const Waiter&) = delete;

    private:
        friend class TurnWaitChain;
        std::thread::id thread_;
        const TurnHolder* waitedFor_ = nullptr;
        Waiter* previous_ = nullptr;
        Waiter* next_ = nullptr;
    };

    // Called by the pushing thread, with the subject's lock held, before it waits for the turn of `holder`.
    // Returns false, registering nothing, when waiting would close a cycle; otherwise registers `waiter` as
    // waiting for that turn until EndWait and returns true.
    static bool BeginWait(const TurnHolder& holder, Waiter* waiter);
    static void EndWait(Waiter* waiter);
};

}  // namespace internal
}  // namespace observable
}  // namespace tavrin
