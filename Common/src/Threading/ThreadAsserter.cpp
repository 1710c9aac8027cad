/*
 * Ties an object to one thread and raises a debug assertion when a request arrives on another. The
 * owner id is the central state, and a default-constructed id means unclaimed. TryIsSameThread
 * compares it without a lock, and its result and owner go into AssertSingleThread, which claims an
 * unclaimed asserter for the calling thread or reports the mismatch. ResetThread gives up the
 * claim, so that another thread can take over.
 */
#include "Common/Threading/ThreadAsserter.h"

#include "Common/System/Checks.h"
#include "Common/Threading/Thread.h"

#include <time.h>

namespace tavrin {
namespace threading {

std::atomic<bool> ThreadAsserter::disabledAsserting_{false};

static_assert(std::atomic<std::thread::id>::is_always_lock_free, "a check must not take a lock");

// Guards owner and previous action: the first retry is immediate, later ones sleep 1 microsecond.
class ThreadAsserter::SpinLock {
public:
    explicit SpinLock(std::atomic<bool>& flag) : flag_(flag) {
        bool first = true;
        // The exchange returns the previous value, so true means another thread holds the flag.
        // Acquire here pairs with the release in the destructor.
        while (flag_.exchange(true, std::memory_order_acquire)) {
            if (!first) {
                const timespec pause{0, 1000};
                nanosleep(&pause, nullptr);
            }
            first = false;
        }
    }
    ~SpinLock() { flag_.store(false, std::memory_order_release); }

private:
    std::atomic<bool>& flag_;
};

// Returns none while unclaimed and then leaves *owner untouched. Otherwise *owner receives the
// very id that was compared, so a later message names the right thread even if the asserter is
// reset meanwhile.
boost::optional<bool> ThreadAsserter::TryIsSameThread(std::thread::id* owner) const {
    const std::thread::id current = owner_.load(std::memory_order_acquire);
    if (current == std::thread::id()) {
        return boost::none;
    }
    if (owner != nullptr) {
        *owner = current;
    }
    return current == std::this_thread::get_id();
}

void ThreadAsserter::AssertSingleThread(const boost::optional<bool>& sameThread, const std::thread::id& owner,
                                        const std::string& action) const {
    if (sameThread) {
        if (*sameThread) {
            return;
        }
        const std::thread::id caller = std::this_thread::get_id();
        // The previous action only changes when an unclaimed asserter is claimed, so it is read
        // here without the lock, as the owner is already set.
        std::string previousAction;
        {
            SpinLock lock(lock_);
            previousAction = previousAction_;
        }
        TAVRIN_DEBUG_ASSERT(false, "We should be doing everything on the same thread ["
                                       << Thread::GetThreadNameWithId(owner) << " (" << Thread::IdAsPointer(owner)
                                       << ")], but this request came in on thread ["
                                       << Thread::GetThreadNameWithId(caller) << " (" << Thread::IdAsPointer(caller)
                                       << ")] while trying to [" << action << "] where we previously ["
                                       << previousAction << "]");
        return;
    }
    SpinLock lock(lock_);
    // Checked again under the lock, because two first callers may both have found no owner; the
    // first one in keeps the claim.
    if (owner_.load(std::memory_order_relaxed) == std::thread::id()) {
        previousAction_ = action;
        // Stored after the action, so a thread that sees this owner also sees the action that
        // claimed it.
        owner_.store(std::this_thread::get_id(), std::memory_order_release);
    }
}

void ThreadAsserter::SetThread() {
    bool hadOwner = false;
    {
        SpinLock lock(lock_);
        // The old state is only noted here; the assertion runs after the lock is released, with
        // the new owner already stored.
        hadOwner = owner_.load(std::memory_order_relaxed) != std::thread::id();
        owner_.store(std::this_thread::get_id(), std::memory_order_release);
    }
    TAVRIN_DEBUG_ASSERT(!hadOwner, "SetThread should never be called when the thread id is already set");
}

void ThreadAsserter::ResetThread() {
    SpinLock lock(lock_);
    owner_.store(std::thread::id(), std::memory_order_release);
}

void ThreadAsserter::Print(std::ostream* stream) const {
    const std::thread::id owner = owner_.load(std::memory_order_acquire);
    *stream << "ThreadAsserter[threadId=";
    if (owner != std::thread::id()) {
        *stream << Thread::IdAsPointer(owner);
    } else {
        *stream << "N/A";
    }
    *stream << "]";
}

}  // namespace threading
}  // namespace tavrin
