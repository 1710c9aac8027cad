#pragma once

#include <cstdint>

namespace tavrin {
namespace exceptions {

// What kind of signal the signal catcher handled, as passed to its after-signal function.
enum class SignalType : int32_t {
    kFatal = 1,      // SIGABRT, SIGFPE, SIGILL, SIGSEGV
    kTerminate = 2,  // SIGINT, SIGTERM
    kStackDump = 3,  // SIGUSR1
};

}  // namespace exceptions
}  // namespace tavrin
