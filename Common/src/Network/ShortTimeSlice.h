#pragma once

#include <chrono>

namespace tavrin {
namespace network {

// Asks the kernel's fair scheduler to run the calling thread in short time slices. A thread that sleeps
// most of the time and has to answer at once when woken, such as the consumer of a socket's read queue,
// then preempts a busy thread on waking rather than waiting for that thread's slice to end; it still gets
// the same share of the processor. Only a thread of the normal policy is changed, keeping its nice value;
// kernels without custom slices (before Linux 6.12) and other systems leave the thread as it is.
class ShortTimeSlice {
public:
    static constexpr std::chrono::microseconds kSlice{100};

    // Applies to the calling thread; false when the thread is not of the normal policy or the kernel refused.
    static bool RequestForCallingThread();
    // Requests once per thread: later calls on the same thread leave it as it is.
    static void RequestOnceForCallingThread();
};

}  // namespace network
}  // namespace tavrin
