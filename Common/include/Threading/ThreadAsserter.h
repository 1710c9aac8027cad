#pragma once

#include "Common/System/IPrintable.h"
#include "Common/System/TavrinDebugAssert.h"

#include <atomic>
#include <sstream>
#include <string>
#include <thread>

#include <boost/optional.hpp>

namespace tavrin {
namespace threading {

// Checks that an object confined to one thread is only used from that thread. The first checked
// use claims the asserter; a later use from another thread writes one throttled Warn line naming
// both threads and both actions, and the operation goes on. Never throws.
class ThreadAsserter : public system::IPrintable {
public:
    // When set, the call-site checks are skipped entirely.
    static std::atomic<bool> disabledAsserting_;

    ThreadAsserter() = default;
    ThreadAsserter(const ThreadAsserter&) = delete;
    ThreadAsserter& operator=(const ThreadAsserter&) = delete;

    // Whether the calling thread owns the asserter: the inline check every confined call makes first.
    bool IsOwnedByCallingThread() const { return owner_.load(std::memory_order_acquire) == std::this_thread::get_id(); }
    // Empty while unclaimed (*owner untouched); otherwise whether the caller is the owner.
    boost::optional<bool> TryIsSameThread(std::thread::id* owner) const;
    void AssertSingleThread(const boost::optional<bool>& sameThread, const std::thread::id& owner,
                            const std::string& action) const;
    // Claims the asserter for the calling thread, reporting when another thread owned it.
    void SetThread();
    // Forgets the owner, so the next check claims the asserter again.
    void ResetThread();

    void Print(std::ostream* stream) const override;

private:
    class SpinLock;

    // A default id while unclaimed. Read without the lock, so a check costs one atomic load; the
    // lock orders the writers and guards the previous action.
    mutable std::atomic<std::thread::id> owner_{std::thread::id()};
    mutable std::string previousAction_;
    mutable std::atomic<bool> lock_{false};
};

}  // namespace threading
}  // namespace tavrin

// The call-site check with an action text of the caller's choice, composed only when the check
// fails or claims the asserter.
#define TAVRIN_ASSERT_SAME_THREAD_FOR(asserter, action)                                                          \
    do {                                                                                                         \
        if ((asserter).IsOwnedByCallingThread()) {                                                               \
            break;                                                                                               \
        }                                                                                                        \
        std::thread::id tavrinAsserterOwner_;                                                                    \
        const boost::optional<bool> tavrinSameThread_ = (asserter).TryIsSameThread(&tavrinAsserterOwner_);       \
        if (!(tavrinSameThread_ && *tavrinSameThread_) &&                                                        \
            !::tavrin::threading::ThreadAsserter::disabledAsserting_.load(std::memory_order_relaxed)) {          \
            std::ostringstream tavrinAsserterAction_;                                                            \
            ::tavrin::system::TavrinDebugAssert::PrepareStream(tavrinAsserterAction_);                           \
            tavrinAsserterAction_ << action;                                                                     \
            (asserter).AssertSingleThread(tavrinSameThread_, tavrinAsserterOwner_, tavrinAsserterAction_.str()); \
        }                                                                                                        \
    } while (false)

// The call-site check whose action text is the calling function's signature and the line.
#define TAVRIN_ASSERT_SAME_THREAD(asserter) \
    TAVRIN_ASSERT_SAME_THREAD_FOR(asserter, __PRETTY_FUNCTION__ << ", line " << __LINE__)
