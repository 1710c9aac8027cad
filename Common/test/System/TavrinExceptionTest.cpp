/*
 * Checks the exception text, the scope guard, and the checks and debug assertions that log their
 * failures. A failed check logs and throws the same text; a failed debug assertion only logs,
 * throttled per site, and can be seen by an observer. The throttle switch and the observer are
 * process-wide, so tests that change them save the old value and put it back. The last test starts
 * this executable again, because the switch takes its value from the environment at load.
 */
#include "Common/System/Checks.h"
#include "Common/System/ScopeExit.h"
#include "Common/System/TavrinException.h"

#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/ExpectedDebugAssertions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>

// The environment of this process, which the last test copies for its child.
extern char** environ;

namespace tavrin {
namespace system {
namespace {

TEST(TavrinExceptionTest, TextIsFileLineAndMessage) {
    EXPECT_STREQ(TavrinException("x", "a/b", 7).what(), "a/b:7: x");
    EXPECT_STREQ(TavrinException("", "a/b", 7).what(), "a/b:7: ");
}

TEST(TavrinExceptionTest, IsCopyableForNestedThrows) {
    try {
        try {
            throw TavrinException("inner", "f", 1);
        } catch (...) {
            // Called inside the handler, because throw_with_nested captures the exception being
            // handled at that moment.
            std::throw_with_nested(TavrinException("outer", "g", 2));
        }
    } catch (const TavrinException& outer) {
        EXPECT_STREQ(outer.what(), "g:2: outer");
        try {
            // Returns normally when nothing is nested, in which case the next line fails the test.
            std::rethrow_if_nested(outer);
            FAIL() << "no nested exception";
        } catch (const TavrinException& inner) {
            EXPECT_STREQ(inner.what(), "f:1: inner");
        }
    }
}

TEST(ScopeExitTest, RunsOnceWhenMovedAndNotWhenDismissed) {
    int runs = 0;
    {
        ScopeExit first([&runs] { ++runs; });
        {
            ScopeExit second(std::move(first));
            EXPECT_EQ(runs, 0);
        }
        // The move handed the duty to the inner guard, whose scope has just ended.
        EXPECT_EQ(runs, 1);
    }
    // The moved-from guard has ended as well, without a second run.
    EXPECT_EQ(runs, 1);

    {
        ScopeExit dismissed([&runs] { ++runs; });
        dismissed.Dismiss();
    }
    EXPECT_EQ(runs, 1);
}

TEST(ChecksTest, FailedCheckLogsThenThrowsTheSameText) {
    tavrin::test::CapturingLogSink sink;
    int composed = 0;
    // Has a visible side effect, so the test can tell whether a message was composed.
    auto compose = [&composed] {
        ++composed;
        return 42;
    };

    EXPECT_NO_THROW(TAVRIN_CHECK(true, "never " << compose()));
    EXPECT_EQ(composed, 0) << "the message is composed only on failure";

    std::string what;
    try {
        TAVRIN_CHECK(1 + 1 == 3, "value [" << compose() << "]");
    } catch (const TavrinException& e) {
        what = e.what();
    }
    EXPECT_EQ(composed, 1);
    EXPECT_NE(what.find("Common/test/System/TavrinExceptionTest.cpp:"), std::string::npos) << what;
    // The expected ending is 12 characters long, so this compares exactly the tail of the text.
    EXPECT_EQ(what.substr(what.size() - 12), ": value [42]");
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    EXPECT_EQ(what.rfind("Common/", 0), 0u) << "the file is relative to the source tree: " << what;

    const auto lines = sink.Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].channel, "Assert");
    EXPECT_EQ(lines[0].level, static_cast<int>(logging::LogLevel::Error));
    EXPECT_EQ(lines[0].message, what);
}

TEST(ChecksTest, FormatCheckKeepsAtMost1023Characters) {
    const std::string longText(2000, 'y');
    try {
        TAVRIN_CHECK_FORMAT(false, "%s", longText.c_str());
        FAIL();
    } catch (const TavrinException& e) {
        const std::string what = e.what();
        // The text reads "file:line: message". A digit follows the first colon, so the first ": "
        // ends the prefix and the message starts two characters later.
        EXPECT_EQ(what.substr(what.find(": ") + 2), std::string(1023, 'y'));
    }
}

TEST(ChecksTest, DebugAssertIsThrottledPerSiteAndCutsLongMessages) {
    const tavrin::test::ExpectedDebugAssertions expectedDebugAssertions;
    tavrin::test::CapturingLogSink sink;
    const bool throttle = TavrinDebugAssert::throttleLogging.exchange(true);
    // All ten failures come from one statement and so share one site and its throttle.
    for (int i = 0; i < 10; ++i) {
        TAVRIN_DEBUG_ASSERT(false, std::string(1500, 'z'));
    }
    TavrinDebugAssert::throttleLogging.store(throttle);

    const auto lines = sink.Lines();
    ASSERT_EQ(lines.size(), 1u) << "ten failures within the window write one line";
    EXPECT_EQ(lines[0].level, static_cast<int>(logging::LogLevel::Warn));
    const std::string& message = lines[0].message;
    EXPECT_EQ(message.substr(message.find(": ") + 2), std::string(1023, 'z'));
}

// Counts how often a failure's message is composed.
struct ComposedCount {
    int* count;
};

// Counts at the moment of streaming, so creating a ComposedCount without writing it leaves the
// count alone.
std::ostream& operator<<(std::ostream& stream, const ComposedCount& composed) {
    ++*composed.count;
    return stream << "composed";
}

// A failure that is neither written nor observed composes no message; one that an observer takes is
// always composed, so that tests see every failure.
TEST(ChecksTest, DebugAssertComposesItsMessageOnlyWhenItIsWrittenOrObserved) {
    tavrin::test::CapturingLogSink sink;
    const bool throttle = TavrinDebugAssert::throttleLogging.exchange(true);
    // Without an observer, only the log can cause a message to be composed.
    const auto observer = TavrinDebugAssert::failureObserver.exchange(nullptr);
    // Restores both settings even when a failed ASSERT returns early. The sink was declared before
    // it and so is still there while it runs.
    const ScopeExit restore([&] {
        TavrinDebugAssert::failureObserver.store(observer);
        TavrinDebugAssert::throttleLogging.store(throttle);
    });
    int unobserved = 0;
    for (int i = 0; i < 10; ++i) {
        TAVRIN_DEBUG_ASSERT(false, "first " << ComposedCount{&unobserved});
    }
    // From here on each failure is observed, so its message is composed even when the throttle
    // keeps it out of the log.
    TavrinDebugAssert::failureObserver.store(observer);
    int observed = 0;
    {
        const tavrin::test::ExpectedDebugAssertions expected;
        for (int i = 0; i < 10; ++i) {
            TAVRIN_DEBUG_ASSERT(false, "second " << ComposedCount{&observed});
        }
        EXPECT_EQ(expected.Count(), 10u);
    }
    // The condition holds, so nothing is composed and the observed count stays at 10.
    TAVRIN_DEBUG_ASSERT(true, ComposedCount{&observed});

    EXPECT_EQ(unobserved, 1) << "only the line the throttle lets pass is composed";
    EXPECT_EQ(observed, 10);
    const auto lines = sink.Lines();
    ASSERT_EQ(lines.size(), 2u) << "one line per site within the window";
    EXPECT_NE(lines[0].message.find("first composed"), std::string::npos);
    EXPECT_NE(lines[1].message.find("second composed"), std::string::npos);
}

// Passes the time in as an argument, so the edges of the window are tested to the microsecond
// without sleeping.
TEST(ChecksTest, DebugAssertSiteReportsDroppedCountAfterTheWindow) {
    DebugAssertSite site;
    const int64_t start =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    // Starts at a value other than 0 to show that the first pass writes the count.
    uint64_t dropped = 99;
    ASSERT_TRUE(site.TryPassAt(start, &dropped)) << "the first failure of a site is always written";
    EXPECT_EQ(dropped, 0u);
    // Nine refusals, from the start to 0.8 seconds after it. The one just before the window ends
    // makes the tenth, hence the 10 reported below.
    for (int i = 0; i < 9; ++i) {
        EXPECT_FALSE(site.TryPassAt(start + 100000 * i, &dropped));
    }
    EXPECT_FALSE(site.TryPassAt(start + 4999999, &dropped)) << "still within the 5-second window";
    // The window excludes its end: exactly 5000000 microseconds after the last pass, a failure
    // passes again.
    ASSERT_TRUE(site.TryPassAt(start + 5000000, &dropped));
    EXPECT_EQ(dropped, 10u);
    EXPECT_EQ(TavrinDebugAssert::ComposeLine("x", "a/b", 7, dropped),
              "a/b:7: x -- dropped [10] such message(s) in the past [5s]");
    EXPECT_EQ(TavrinDebugAssert::ComposeLine("x", "a/b", 7, 0), "a/b:7: x");
    // The window now runs from the second pass. This refusal is the only one before the pass at
    // 10000000, which therefore reports 1.
    ASSERT_FALSE(site.TryPassAt(start + 5000001, &dropped));
    ASSERT_TRUE(site.TryPassAt(start + 10000000, &dropped));
    EXPECT_EQ(dropped, 1u) << "the count starts again after each written line";
}

// The switch is read once, when the process loads: a child process started with the variable set,
// even to an empty value, logs every failure.
TEST(ChecksTest, ThrottlingFollowsTheEnvironmentAtLoad) {
    // Differs from 0 and 1, which a gtest program returns for success and failure, so a child that
    // never reached the check can't be taken for a good one.
    constexpr int kThrottlingOff = 42;
    // Only the child takes this branch. Without it the child would start a child of its own, and
    // so on.
    if (std::getenv("TAVRIN_CHECKS_TEST_CHILD") != nullptr) {
        // Ends the process at once with the answer as exit code, skipping the rest of the gtest
        // run.
        std::_Exit(TavrinDebugAssert::throttleLogging.load() ? 1 : kThrottlingOff);
    }
    // The parent must run without the variable, or the expectation on the next line would not
    // hold.
    ASSERT_EQ(std::getenv("TAVRIN_DISABLE_THROTTLE_LOGGING_DEBUG_ASSERT"), nullptr);
    EXPECT_TRUE(TavrinDebugAssert::throttleLogging.load());

    // Limits the child to this one test.
    std::string filter = "--gtest_filter=ChecksTest.ThrottlingFollowsTheEnvironmentAtLoad";
    // On Linux this link leads to the running executable, whatever its path or the working
    // directory.
    std::string executable = "/proc/self/exe";
    char* const argv[] = {executable.data(), filter.data(), nullptr};
    std::vector<std::string> environment = {"TAVRIN_CHECKS_TEST_CHILD=1",
                                            "TAVRIN_DISABLE_THROTTLE_LOGGING_DEBUG_ASSERT="};
    // Adds the parent's variables to the two new ones. Neither name can occur twice, since the
    // checks above found both unset here.
    for (char** variable = environ; *variable != nullptr; ++variable) {
        environment.emplace_back(*variable);
    }
    // Pointers are taken only once the vector of strings is complete: growing it could move the
    // strings and leave the pointers dangling.
    std::vector<char*> envp;
    for (auto& variable : environment) {
        envp.push_back(variable.data());
    }
    // posix_spawn finds the end of the list by this null pointer.
    envp.push_back(nullptr);
    pid_t child = 0;
    ASSERT_EQ(posix_spawn(&child, executable.c_str(), nullptr, nullptr, argv, envp.data()), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The exit code is meaningful only after a normal exit, so a child killed by a signal fails
    // here.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), kThrottlingOff) << "the child ran the check and saw throttling switched off";
}

}  // namespace
}  // namespace system
}  // namespace tavrin
