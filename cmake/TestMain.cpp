#include "Common/Threading/Thread.h"
#include "CommonTest/ExpectedDebugAssertions.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <thread>

namespace {

// The native names of the process's threads but the calling one, with how many bear each name.
std::string OtherThreadNames() {
    std::map<std::string, int> names;
    DIR* tasks = opendir("/proc/self/task");
    if (tasks == nullptr) {
        return "unknown";
    }
    const std::string self = std::to_string(gettid());
    while (const dirent* entry = readdir(tasks)) {
        const std::string tid = entry->d_name;
        if (tid == "." || tid == ".." || tid == self) {
            continue;
        }
        std::string name;
        std::getline(std::ifstream("/proc/self/task/" + tid + "/comm"), name);
        ++names[name];
    }
    closedir(tasks);
    std::string text;
    for (const auto& [name, count] : names) {
        text += (text.empty() ? "" : ", ") + name + (count > 1 ? " x" + std::to_string(count) : "");
    }
    return text;
}

}  // namespace

// The tests' main: a failed debug assertion fails the running test unless the test declared it
// expected (CommonTest/ExpectedDebugAssertions.h). Runs the tests, then lets threads that ended
// detached finish their last steps, so that the process does not destroy its static objects (the
// logging core among them) under a thread that is still releasing what it held. A thread still
// running after that fails the run: what it holds would otherwise hide leaks from LeakSanitizer.
// The wait allows for ThreadSanitizer's first report of a process, even a suppressed one, which stalls
// the reporting thread about 4 s while the program's compressed debug information is read.
int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    tavrin::test::ExpectedDebugAssertions::FailTestsOnDebugAssertions();
    int result = RUN_ALL_TESTS();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (tavrin::threading::Thread::CountListedThreads() != 0) {
        if (std::chrono::steady_clock::now() >= deadline) {
            std::fprintf(stderr, "[%zu] threads still running at exit; the process's threads: %s\n",
                         tavrin::threading::Thread::CountListedThreads(), OtherThreadNames().c_str());
            result = 1;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return result;
}
