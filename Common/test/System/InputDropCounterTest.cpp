/*
 * Checks that dropped input is always counted, while its log lines are throttled per counter and
 * composed only when they pass. Each test sets the process-wide throttle switch it needs, captures
 * the log in a sink and drops input through the macro. Counts are looked up by reason name across
 * the process, so the tests use distinct names to stay out of each other's sums.
 */
#include "Common/System/InputDropCounter.h"
#include "Common/System/TavrinDebugAssert.h"

#include "CommonTest/CapturingLogSink.h"

#include <gtest/gtest.h>

#include <string>

namespace tavrin {
namespace system {
namespace {

// Turns throttling on for a scope and puts the earlier setting back, also when a failed ASSERT
// leaves the test early.
class ThrottledLogging {
public:
    // The exchange sets the switch and fetches the old value in one atomic step.
    ThrottledLogging() : saved_(TavrinDebugAssert::throttleLogging.exchange(true)) {}
    ~ThrottledLogging() { TavrinDebugAssert::throttleLogging.store(saved_); }

private:
    const bool saved_;
};

int composed = 0;

// Used as an operand of the log statement, so its side effect shows whether the operands were
// evaluated. The first call returns 1, which is the number expected in the logged text.
int Composed() {
    return ++composed;
}

TEST(InputDropCounterTest, CountsEveryDropAndComposesOnlyTheLinesThatPass) {
    ThrottledLogging throttled;
    tavrin::test::CapturingLogSink sink;
    InputDropCounter counter("test-counts-every-drop");
    // The counter is a global and keeps its value between runs, so a repeated test must reset it.
    composed = 0;

    for (int i = 0; i < 1000; ++i) {
        TAVRIN_DROP_INPUT(counter) << "Refused datagram [" << Composed() << "]";
    }

    EXPECT_EQ(counter.GetCount(), 1000u);
    EXPECT_EQ(InputDropCounter::CountOf("test-counts-every-drop"), 1000u);
    // The first drop passes; the rest fall in its window and compose nothing.
    EXPECT_EQ(composed, 1);
    ASSERT_EQ(sink.Lines().size(), 1u);
    EXPECT_EQ(sink.Lines()[0].message, "Refused datagram [1]");
    EXPECT_EQ(sink.Lines()[0].level, static_cast<int>(logging::LogLevel::Warn));
}

TEST(InputDropCounterTest, EachReasonHasItsOwnThrottle) {
    ThrottledLogging throttled;
    tavrin::test::CapturingLogSink sink;
    InputDropCounter first("test-own-throttle-first");
    InputDropCounter second("test-own-throttle-second");

    TAVRIN_DROP_INPUT(first) << "first";
    // A separate statement on the same counter. That it is suppressed shows that the throttle
    // belongs to the counter, not to the source line.
    TAVRIN_DROP_INPUT(first) << "first again";
    TAVRIN_DROP_INPUT(second) << "second";

    ASSERT_EQ(sink.Lines().size(), 2u);
    EXPECT_EQ(sink.Lines()[0].message, "first");
    EXPECT_EQ(sink.Lines()[1].message, "second");
}

TEST(InputDropCounterTest, EveryLinePassesWhileThrottlingIsOff) {
    const bool saved = TavrinDebugAssert::throttleLogging.exchange(false);
    tavrin::test::CapturingLogSink sink;
    InputDropCounter counter("test-unthrottled");
    // One statement and one counter, which would give a single line with throttling on.
    for (int i = 0; i < 3; ++i) {
        TAVRIN_DROP_INPUT(counter) << "line " << i;
    }
    TavrinDebugAssert::throttleLogging.store(saved);
    EXPECT_EQ(sink.Lines().size(), 3u);
}

TEST(InputDropCounterTest, ReasonsAreSummedAndListedOnceAndForgottenWithTheirCounters) {
    {
        // Two live counters share one reason: one drop through the first and two through the
        // second must add up to 3.
        InputDropCounter a("test-summed");
        InputDropCounter b("test-summed");
        InputDropCounter other("test-summed-other");
        TAVRIN_DROP_INPUT(a) << "a";
        TAVRIN_DROP_INPUT(b) << "b";
        TAVRIN_DROP_INPUT(b) << "b";
        TAVRIN_DROP_INPUT(other) << "other";

        EXPECT_EQ(InputDropCounter::CountOf("test-summed"), 3u);
        EXPECT_EQ(InputDropCounter::CountOf("test-summed-other"), 1u);
        // A reason that no counter has yields 0 and not an error.
        EXPECT_EQ(InputDropCounter::CountOf("test-summed-none"), 0u);
        // Counts the entries, since a snapshot with one entry per counter would list the shared
        // reason twice.
        int listed = 0;
        for (const auto& entry : InputDropCounter::Snapshot()) {
            if (entry.first == "test-summed") {
                ++listed;
                EXPECT_EQ(entry.second, 3u);
            }
        }
        EXPECT_EQ(listed, 1);
    }
    // All counters with this reason ended with the scope, and their drops went with them.
    EXPECT_EQ(InputDropCounter::CountOf("test-summed"), 0u);
}

}  // namespace
}  // namespace system
}  // namespace tavrin
