#include "Api/SdkContextProvider.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace tavrin {
namespace sdk {
namespace api {
namespace {

constexpr const char* kCaseVariable = "CATCHER_TEST_CASE";
constexpr auto kChildTimeout = std::chrono::seconds(60);

struct ChildOutcome {
    bool finished = false;
    int status = 0;
    std::string output;
};

// Runs this test program again, only the child body below, with the case in the environment; its
// standard output and error go to one file. A child that does not end in time is killed.
ChildOutcome RunChild(const std::string& caseName) {
    // Named after this process too: runs of other builds may share the folder.
    const std::string outputPath =
        testing::TempDir() + "sdk_context_catcher_" + std::to_string(getpid()) + "_" + caseName + ".txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);

    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        if (std::strncmp(*entry, kCaseVariable, std::strlen(kCaseVariable)) != 0) {
            environment.emplace_back(*entry);
        }
    }
    environment.push_back(std::string(kCaseVariable) + "=" + caseName);
    std::vector<char*> envp;
    for (auto& entry : environment) {
        envp.push_back(&entry[0]);
    }
    envp.push_back(nullptr);
    std::string program = "/proc/self/exe";
    std::string filter = "--gtest_filter=SdkContextCatcherChild.DISABLED_RaisesItsCase";
    std::string disabled = "--gtest_also_run_disabled_tests";
    char* argv[] = {&program[0], &filter[0], &disabled[0], nullptr};

    ChildOutcome outcome;
    pid_t child = 0;
    const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        ADD_FAILURE() << "posix_spawn failed: " << std::strerror(spawned);
        return outcome;
    }
    const auto deadline = std::chrono::steady_clock::now() + kChildTimeout;
    while (!outcome.finished && std::chrono::steady_clock::now() < deadline) {
        const pid_t waited = waitpid(child, &outcome.status, WNOHANG);
        if (waited == child) {
            outcome.finished = true;
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    if (!outcome.finished) {
        kill(child, SIGKILL);
        waitpid(child, &outcome.status, 0);
    }
    std::ifstream file(outputPath);
    std::ostringstream text;
    text << file.rdbuf();
    outcome.output = text.str();
    std::remove(outputPath.c_str());
    return outcome;
}

// The child: a context with the process-wide catchers, logging to the console, then its case. (A
// termination signal is not among the cases with catchers: the servers then take it as a request to
// shut down, and the process goes on.)
TEST(SdkContextCatcherChild, DISABLED_RaisesItsCase) {
    const char* caseName = std::getenv(kCaseVariable);
    ASSERT_NE(caseName, nullptr);
    const std::string which = caseName;
    const auto& provider = SdkContextProvider::instance_;
    // Synchronous sinks: the record is written before the process ends.
    provider->AddProgramOptions({"--log-console", "Info", "--logging-force-synch-log-sinks", "true"});
    boost::optional<SdkContext::Options> options;  // none: catchers installed
    if (which == "without-catchers") {
        options = SdkContext::Options::kDefault;
    }
    const auto context = provider->GetOrCreateContext(options, nullptr);
    ASSERT_NE(context, nullptr);
    std::cout << "child ready" << std::endl;
    if (which == "exception") {
        std::thread([] { throw std::runtime_error("uncaught in a thread of the catcher test"); }).join();
    } else if (which == "segv") {
        raise(SIGSEGV);
    } else if (which == "abort") {
        std::abort();
    } else {
        // Without the catchers nothing asks the servers for a graceful end on this signal.
        raise(SIGTERM);
    }
    std::this_thread::sleep_for(std::chrono::seconds(30));
    FAIL() << "the process outlived its case";
}

TEST(SdkContextCatcherTest, CaughtFailuresAreLoggedThenEndTheProcessAsBefore) {
    struct Case {
        const char* name;
        // The signals that may end it.
        std::vector<int> endingSignals;
        bool logged;
        const char* text;
    };
    const Case cases[] = {
        {"abort", {SIGABRT}, true, ""},
        // A sanitizer's own handler, chained after the catcher, may end it by abort or by its exit status.
        {"segv", {SIGSEGV, SIGABRT}, true, ""},
        // Logged, then aborted: no exit from the throwing thread under the others.
        {"exception", {SIGABRT}, true, "uncaught in a thread of the catcher test"},
        {"without-catchers", {SIGTERM}, false, ""},
    };
    for (const auto& c : cases) {
        const ChildOutcome outcome = RunChild(c.name);
        ASSERT_TRUE(outcome.finished) << c.name << " did not end within the time limit:\n" << outcome.output;
        EXPECT_NE(outcome.output.find("child ready"), std::string::npos) << c.name << ":\n" << outcome.output;
        if (std::string(c.name) == "segv" && WIFEXITED(outcome.status)) {
            EXPECT_NE(WEXITSTATUS(outcome.status), 0) << c.name << ":\n" << outcome.output;
        } else {
            ASSERT_TRUE(WIFSIGNALED(outcome.status))
                << c.name << " exited with " << WEXITSTATUS(outcome.status) << ":\n"
                << outcome.output;
            bool expectedSignal = false;
            for (const int signal : c.endingSignals) {
                expectedSignal = expectedSignal || WTERMSIG(outcome.status) == signal;
            }
            EXPECT_TRUE(expectedSignal) << c.name << " ended by signal " << WTERMSIG(outcome.status);
        }
        const bool logged = outcome.output.find("An exception or signal has occurred: ") != std::string::npos;
        EXPECT_EQ(logged, c.logged) << c.name << ":\n" << outcome.output;
        EXPECT_NE(outcome.output.find(c.text), std::string::npos) << c.name << ":\n" << outcome.output;
    }
}

}  // namespace
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
