#pragma once

#include <chrono>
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

}  // namespace test
}  // namespace tavrin
