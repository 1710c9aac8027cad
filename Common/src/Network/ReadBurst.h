#pragma once

#include <array>
#include <cstddef>
#include <memory>

namespace tavrin {
namespace network {

// A burst of datagrams that a socket hands to its read listener one after another on one thread. A listener
// that passes each datagram to another thread may defer waking that thread until the burst ends, so that one
// wake-up serves the whole burst.
class ReadBurst {
public:
    // Wakes what a deferring listener left asleep.
    class IWaker {
    public:
        virtual ~IWaker() = default;
        virtual void WakeAfterReadBurst() = 0;
    };

    // Held by the socket around the deliveries of one burst; the outermost scope of a thread ends the burst.
    class Scope {
    public:
        Scope();
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
    };

    // True when the calling thread is inside a burst and the waker will run when it ends (once, however often
    // it is deferred); false when it has to wake at once.
    static bool DeferWaking(IWaker* waker, const std::weak_ptr<IWaker>& weakWaker);

    static constexpr size_t kMaxWakers = 4;
};

}  // namespace network
}  // namespace tavrin
