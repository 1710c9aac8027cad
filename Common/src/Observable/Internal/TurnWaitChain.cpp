#include "Common/Observable/Internal/TurnWaitChain.h"

#include <mutex>

namespace tavrin {
namespace observable {
namespace internal {
namespace {

// The waiting threads. A registered waiter is inside a push into the subject it waits for, so that subject
// lives as long as the entry does.
struct WaiterList {
    std::mutex mutex;
    TurnWaitChain::Waiter* first = nullptr;
    size_t count = 0;
};

WaiterList& Waiters() {
    static WaiterList* const waiters = new WaiterList();  // Never destroyed: pushes may run during exit.
    return *waiters;
}

}  // namespace

bool TurnWaitChain::BeginWait(const TurnHolder& holder, Waiter* waiter) {
    const std::thread::id self = std::this_thread::get_id();
    WaiterList& waiters = Waiters();
    std::lock_guard<std::mutex> lock(waiters.mutex);
    // Each thread waits for at most one turn and each turn has at most one holder, so the chain is a path;
    // it is followed for at most as many steps as there are waiters, which also ends a cycle that does not
    // pass through this thread.
    const TurnHolder* turn = &holder;
    for (size_t step = 0; step <= waiters.count; ++step) {
        const std::thread::id turnHolder = turn->load();
        if (turnHolder == self) {
            return false;
        }
        if (turnHolder == std::thread::id()) {
            break;
        }
        const Waiter* next = waiters.first;
        while (next != nullptr && next->thread_ != turnHolder) {
            next = next->next_;
        }
        if (next == nullptr) {
            break;
        }
        turn = next->waitedFor_;
    }
    waiter->thread_ = self;
    waiter->waitedFor_ = &holder;
    waiter->previous_ = nullptr;
    waiter->next_ = waiters.first;
    if (waiters.first != nullptr) {
        waiters.first->previous_ = waiter;
    }
    waiters.first = waiter;
    ++waiters.count;
    return true;
}

void TurnWaitChain::EndWait(Waiter* waiter) {
    WaiterList& waiters = Waiters();
    std::lock_guard<std::mutex> lock(waiters.mutex);
    if (waiter->previous_ != nullptr) {
        waiter->previous_->next_ = waiter->next_;
    } else {
        waiters.first = waiter->next_;
    }
    if (waiter->next_ != nullptr) {
        waiter->next_->previous_ = waiter->previous_;
    }
    waiter->previous_ = nullptr;
    waiter->next_ = nullptr;
    --waiters.count;
}

}  // namespace internal
}  // namespace observable
}  // namespace tavrin
