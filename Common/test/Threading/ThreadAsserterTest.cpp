/*
 * Checks that a ThreadAsserter belongs to the first thread that checks it and that use from
 * another thread is logged with both threads and both actions. The assert macros claim or report,
 * while TryIsSameThread and Print only read the state. The fixture captures the log and picks out
 * the warnings, and RunOnThread supplies threads with known names for the expected messages. Some
 * of the state is process-wide, namely the log throttle and the switch that disables asserting, so
 * it is restored after use.
 */
#include "Common/Threading/NativeThreadAttributeSetterFactory.h"
#include "Common/Threading/Thread.h"
#include "Common/Threading/ThreadAsserter.h"

#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/ExpectedDebugAssertions.h"

#include <gtest/gtest.h>

#include <boost/optional/optional_io.hpp>

#include <future>
#include <sstream>

namespace tavrin {
namespace threading {
namespace {

// Violation lines go through one process-wide throttle; these tests switch it off.
class ThreadAsserterTest : public ::testing::Test {
protected:
    // The exchange returns the former setting, which TearDown puts back for the tests that follow.
    void SetUp() override { throttle_ = system::TavrinDebugAssert::throttleLogging.exchange(false); }
    void TearDown() override { system::TavrinDebugAssert::throttleLogging.store(throttle_); }

    // Runs the function on a named Thread and waits for it.
    static void RunOnThread(const std::string& name, std::function<void()> fn) {
        auto thread =
            std::make_shared<Thread>(name, NativeThreadAttributeSetterFactory().CreateNativeThreadAttributeSetter(),
                                     nullptr, std::make_shared<logging::Logger>("", boost::none, false));
        std::promise<void> done;
        thread->StartAndInitializeThread([&] {
            fn();
            done.set_value();
        });
        // Marks the end of fn and not of the thread, which may still be finishing when the wait
        // returns.
        done.get_future().wait();
    }

    // Leaves out the other levels, so that tests can compare the exact number of warnings.
    std::vector<std::string> WarnLines() const {
        std::vector<std::string> lines;
        for (const auto& line : sink_.Lines()) {
            if (line.level == static_cast<int>(logging::LogLevel::Warn)) {
                lines.push_back(line.message);
            }
        }
        return lines;
    }

    tavrin::test::CapturingLogSink sink_;
    bool throttle_ = true;
};

TEST_F(ThreadAsserterTest, FreshAsserterIsUnclaimed) {
    ThreadAsserter asserter;
    std::thread::id owner;
    const std::thread::id untouched = owner;
    // The result is an optional, so this checks that it is empty, meaning unclaimed, and not that
    // it holds false. The owner variable must then stay untouched.
    EXPECT_FALSE(asserter.TryIsSameThread(&owner));
    EXPECT_EQ(owner, untouched);
    std::ostringstream printed;
    asserter.Print(&printed);
    EXPECT_EQ(printed.str(), "ThreadAsserter[threadId=N/A]");
}

TEST_F(ThreadAsserterTest, FirstCheckClaimsSilentlyAndComposesNothingAfterwards) {
    ThreadAsserter asserter;
    int composed = 0;
    // Counts how often the macro evaluates its text argument: once for the claim, and not at all
    // for the second check, which passes on the same thread.
    auto action = [&composed](const char* text) {
        ++composed;
        return text;
    };
    TAVRIN_ASSERT_SAME_THREAD_FOR(asserter, action("x"));
    TAVRIN_ASSERT_SAME_THREAD_FOR(asserter, action("again"));
    EXPECT_EQ(composed, 1) << "the text is composed only to claim or to report";
    EXPECT_TRUE(WarnLines().empty());

    std::thread::id owner;
    EXPECT_EQ(asserter.TryIsSameThread(&owner), boost::optional<bool>(true));
    EXPECT_EQ(owner, std::this_thread::get_id());
    std::ostringstream printed;
    asserter.Print(&printed);
    std::ostringstream expected;
    expected << "ThreadAsserter[threadId=" << Thread::IdAsPointer(owner) << "]";
    EXPECT_EQ(printed.str(), expected.str());
}

TEST_F(ThreadAsserterTest, UseFromAnotherThreadReportsBothThreadsAndActions) {
    const tavrin::test::ExpectedDebugAssertions expectedDebugAssertions;
    ThreadAsserter asserter;
    std::thread::id ownerId;
    std::thread::id intruderId;
    // The owner stays alive while the intruder checks: an ended thread's id may be reused.
    RunOnThread("owner-thread", [&] {
        ownerId = std::this_thread::get_id();
        TAVRIN_ASSERT_SAME_THREAD_FOR(asserter, "x");
        RunOnThread("intruder-thread", [&] {
            intruderId = std::this_thread::get_id();
            TAVRIN_ASSERT_SAME_THREAD_FOR(asserter, "y");
        });
    });

    const auto lines = WarnLines();
    ASSERT_EQ(lines.size(), 1u);
    std::ostringstream expected;
    // The owner is named first, then the thread that came in. The action being tried, y, stands
    // before the one recorded with the claim, x.
    expected << "We should be doing everything on the same thread [owner-thread (" << Thread::IdAsPointer(ownerId)
             << ")], but this request came in on thread [intruder-thread (" << Thread::IdAsPointer(intruderId)
             << ")] while trying to [y] where we previously [x]";
    EXPECT_NE(lines[0].find(expected.str()), std::string::npos) << lines[0] << "\n" << expected.str();
    // A search backwards from position 0 can match only at the start, so this is a prefix check:
    // the line begins with the source location, which is why the message above is searched for and
    // not compared whole.
    EXPECT_EQ(lines[0].rfind("Common/src/Threading/ThreadAsserter.cpp:", 0), 0u) << lines[0];

    std::thread::id owner;
    // Called from the test thread, which is neither of the two. The owner's id is written even
    // though the answer is not true.
    asserter.TryIsSameThread(&owner);
    EXPECT_EQ(owner, ownerId) << "a report does not move the claim";
}

TEST_F(ThreadAsserterTest, SignatureFormNamesTheCallingFunction) {
    const tavrin::test::ExpectedDebugAssertions expectedDebugAssertions;
    ThreadAsserter asserter;
    // The other thread takes the claim, so the check in the next line, on the test thread, is the
    // violation that gets logged.
    RunOnThread("claimer", [&] { TAVRIN_ASSERT_SAME_THREAD(asserter); });
    TAVRIN_ASSERT_SAME_THREAD(asserter);
    const auto lines = WarnLines();
    ASSERT_EQ(lines.size(), 1u);
    // GoogleTest turns the test body into a virtual member function. The violating check stands
    // directly in it and not in a lambda, so the signature begins this way.
    EXPECT_NE(lines[0].find("while trying to [virtual void tavrin::threading::"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find(", line "), std::string::npos);
}

TEST_F(ThreadAsserterTest, DisabledAssertingNeverClaims) {
    ThreadAsserter asserter;
    // A static switch for all asserters. It has to be cleared again before the test ends, or later
    // tests would claim nothing.
    ThreadAsserter::disabledAsserting_ = true;
    TAVRIN_ASSERT_SAME_THREAD_FOR(asserter, "x");
    ThreadAsserter::disabledAsserting_ = false;
    // Empty, so the check made while asserting was disabled left no claim. A null pointer is
    // accepted when the owner's id is not wanted.
    EXPECT_FALSE(asserter.TryIsSameThread(nullptr));
    EXPECT_TRUE(WarnLines().empty());
}

TEST_F(ThreadAsserterTest, SetThreadAndResetThread) {
    const tavrin::test::ExpectedDebugAssertions expectedDebugAssertions;
    ThreadAsserter asserter;
    asserter.SetThread();
    EXPECT_TRUE(WarnLines().empty()) << "claiming an unclaimed asserter is silent";

    // Setting the thread on a claimed asserter warns but still moves the claim, unlike a failed
    // check, which leaves it where it was.
    RunOnThread("mover", [&] { asserter.SetThread(); });
    const auto lines = WarnLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("SetThread should never be called when the thread id is already set"), std::string::npos);
    // Holds false and is not empty: the asserter is claimed, but by the other thread.
    EXPECT_EQ(asserter.TryIsSameThread(nullptr), boost::optional<bool>(false)) << "the claim moved";

    // Drops the claim, so the next check claims afresh without a report and the number of warnings
    // stays at 1.
    asserter.ResetThread();
    TAVRIN_ASSERT_SAME_THREAD_FOR(asserter, "reclaim");
    EXPECT_EQ(asserter.TryIsSameThread(nullptr), boost::optional<bool>(true));
    EXPECT_EQ(WarnLines().size(), 1u);
}

TEST_F(ThreadAsserterTest, RacingFirstChecksClaimForExactlyOneThread) {
    const tavrin::test::ExpectedDebugAssertions expectedDebugAssertions;
    for (int round = 0; round < 20; ++round) {
        ThreadAsserter asserter;
        std::promise<void> go;
        // Each thread gets its own copy of the shared future, so one set_value releases all three
        // together and their first checks compete.
        auto goFuture = go.get_future().share();
        std::vector<std::thread> threads;
        std::atomic<int> owners{0};
        for (int i = 0; i < 3; ++i) {
            threads.emplace_back([&, goFuture] {
                goFuture.wait();
                TAVRIN_ASSERT_SAME_THREAD_FOR(asserter, "race");
                // The optional can be dereferenced because this thread has just made a check, so
                // some thread holds the claim by now. Threads that lost the race see false.
                if (*asserter.TryIsSameThread(nullptr)) {
                    ++owners;
                }
            });
        }
        go.set_value();
        for (auto& thread : threads) {
            thread.join();
        }
        EXPECT_EQ(owners, 1);
    }
}

}  // namespace
}  // namespace threading
}  // namespace tavrin
