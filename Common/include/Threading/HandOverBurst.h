#pragma once

#include <array>
#include <cstddef>
#include <memory>

namespace tavrin {
namespace threading {

// The work a thread does in one go (a consumer thread's batch) often hands several items over to another
// thread. A receiver that would wake that thread for each item may instead, while the calling thread is
// inside a burst, register once and be told when the burst ends, so that one wake-up serves them all.
// Code that is about to block inside a burst flushes it first, so nothing handed over waits behind the block.
class HandOverBurst {
public:
    class IReceiver {
    public:
        virtual ~IReceiver() = default;
        // Called once on the burst's thread when the burst ends (or is flushed) after a Defer; must not throw.
        virtual void OnHandOverBurstEnd() = 0;
        // The receiver as a weak reference, taken once when it registers: a receiver gone by the end of the
        // burst is not told.
        virtual std::weak_ptr<IReceiver> GetWeakHandOverReceiver() = 0;
    };

    // Held around the burst; the outermost scope of a thread ends it.
    class Scope {
    public:
        Scope();
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
    };

    // True when the calling thread is inside a burst and the receiver will be told when it ends (once,
    // however often it defers); false when the receiver has to act at once.
    static bool Defer(IReceiver& receiver);

    // Tells the receivers registered so far on this thread, as the end of the burst would; the burst goes on.
    static void Flush();

    static constexpr size_t kMaxReceivers = 8;
};

}  // namespace threading
}  // namespace tavrin
