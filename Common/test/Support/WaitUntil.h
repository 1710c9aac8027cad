#pragma once

#include "Common/Threading/Thread.h"

#include <chrono>
#include <string>
#include <thread>

namespace tavrin {
namespace test {

// Polls the condition until it holds or the time-out passes; returns its last value. For states
// that another thread reaches without anything to wait on.
template <typename Condition>
bool WaitUntil(Condition condition, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return condition();
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

// Waits until a thread started through threading::Thread has left the table of running threads. All
// it held is released by then, so a test may end although the thread ended detached.
inline bool WaitUntilThreadEnded(const std::thread::id& id) {
    return WaitUntil([&id] { return threading::Thread::GetThreadNameWithId(id).rfind("Unknown Thread [", 0) == 0; });
}

}  // namespace test
}  // namespace tavrin
