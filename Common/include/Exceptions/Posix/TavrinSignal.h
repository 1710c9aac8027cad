#pragma once

#include <csignal>
#include <cstddef>

namespace tavrin {
namespace exceptions {

// What a signal handler received, handed to the stack-trace provider. When the trace was captured
// inside the handler (on the signalled thread), frames and frameCount carry its return addresses,
// and the provider symbolises those instead of the calling thread's stack.
struct TavrinSignal {
    siginfo_t* info = nullptr;
    void* context = nullptr;
    void* const* frames = nullptr;
    size_t frameCount = 0;
};

}  // namespace exceptions
}  // namespace tavrin
