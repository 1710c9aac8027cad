#include "Common/Threading/Thread.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <thread>

// The tests' main: runs them, then lets threads that ended detached finish their last steps, so
// that the process does not destroy its static objects (the logging core among them) under a
// thread that is still releasing what it held.
int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (tavrin::threading::Thread::CountListedThreads() != 0) {
        if (std::chrono::steady_clock::now() >= deadline) {
            std::fprintf(stderr, "[%zu] threads still running at exit\n",
                         tavrin::threading::Thread::CountListedThreads());
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return result;
}
