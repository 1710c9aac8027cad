/*
 * Runs the logging macros against a capturing sink and compares the messages that arrive, in
 * order. A statement has to get past the level table, key reduction and, for the throttled macros,
 * a time window kept by the logger, the call site or a ConfinedThrottle. Tests that depend on time
 * swap in a clock they advance by hand, so drop counts are exact. The reduction mask, the level
 * table and the time provider are shared by the whole process, so tests that change them put them
 * back before they end.
 */
#include "Common/Environment/ITimeProvider.h"
#include "Common/Logging/ChannelLevelFilter.h"
#include "Common/Logging/KeyBasedThrottle.h"
#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"

#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "CommonTest/ScopedLogThrottleClock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <sstream>
#include <string>
#include <vector>

namespace tavrin {
namespace logging {
namespace {

// Sets the process-wide key reduction mask for one scope and restores the former value on exit,
// including when an ASSERT returns early. Declare it before the statements it should affect.
class KeyMaskGuard {
public:
    explicit KeyMaskGuard(uint32_t mask) : saved_(KeyBasedThrottle::logReductionMask_) {
        KeyBasedThrottle::logReductionMask_ = mask;
    }
    ~KeyMaskGuard() { KeyBasedThrottle::logReductionMask_ = saved_; }

private:
    uint32_t saved_;
};

TEST(LogLevelTest, PrintsNamesAndUnknownValues) {
    const std::pair<LogLevel, const char*> cases[] = {
        {LogLevel::All, "All"},
        {LogLevel::Trace, "Trace"},
        {LogLevel::Debug, "Debug"},
        {LogLevel::Info, "Info"},
        {LogLevel::Warn, "Warn"},
        {LogLevel::Error, "Error"},
        {LogLevel::Fatal, "Fatal"},
        {LogLevel::Off, "Off"},
        {static_cast<LogLevel>(8), "[Unknown tavrin::logging::LogLevel=8]"},
    };
    for (const auto& [level, text] : cases) {
        std::ostringstream stream;
        stream << level;
        EXPECT_EQ(stream.str(), text);
        LogLevel read = LogLevel::Off;
        // The value without a name has nothing to read back. The named levels are tried in upper
        // case, so "Warn" must parse as "WARN".
        if (static_cast<int>(level) < 8) {
            std::string upper = text;
            for (auto& c : upper) {
                c = static_cast<char>(std::toupper(c));
            }
            EXPECT_TRUE(TryFromStringCaseInsensitive(upper, &read)) << upper;
            EXPECT_EQ(read, level);
        }
    }
    // A failed parse must leave the output argument as it was, so callers can preset a default.
    LogLevel untouched = LogLevel::Info;
    EXPECT_FALSE(TryFromStringCaseInsensitive("Warning", &untouched));
    EXPECT_EQ(untouched, LogLevel::Info);
}

TEST(KeyBasedThrottleTest, MaskFromFactor) {
    const tavrin::test::ExpectedDebugAssertions expectedDebugAssertions;
    // The mask is a power of two less one. A factor of 5 is rounded up to 8 and gives 7. Above
    // 2147483648 no larger power fits in 32 bits, so the mask stays at 2147483647. Factors 3, 5,
    // 2147483649 and 4294967295 are no powers of two and raise the four assertions counted below.
    const std::pair<uint32_t, uint32_t> cases[] = {
        {0, 0},
        {1, 0},
        {2, 1},
        {3, 3},
        {4, 3},
        {5, 7},
        {2147483648u, 2147483647u},
        {2147483649u, 2147483647u},
        {4294967295u, 2147483647u},
    };
    for (const auto& [factor, mask] : cases) {
        EXPECT_EQ(KeyBasedThrottle::GetLogReductionMaskFromFactor(factor), mask) << factor;
    }
    EXPECT_EQ(expectedDebugAssertions.Count(), 4u) << "one for each factor that is rounded to a power of two";
}

TEST(LoggerTest, KeyReductionKeepsKeysWhoseMaskedBitsAreZero) {
    tavrin::test::CapturingLogSink sink;
    // Mask 3 looks at the two lowest bits of the key: 4 (binary 100) and 8 (1000) pass, while 5
    // (101) has a low bit set and is dropped.
    KeyMaskGuard mask(3);
    for (uint32_t key : {0u, 1u, 2u, 3u, 4u, 5u, 8u}) {
        auto logger = std::make_shared<Logger>("keyed", key, false);
        TAVRIN_LOG(logger, Info) << "key " << key;
    }
    // Key 1 would be dropped under this mask, but the last constructor argument exempts the
    // logger. A logger without a key has nothing to reduce and passes as well.
    auto ignoring = std::make_shared<Logger>("keyed", 1u, true);
    TAVRIN_LOG(ignoring, Info) << "ignores reduction";
    auto unkeyed = std::make_shared<Logger>("plain", boost::none, false);
    TAVRIN_LOG(unkeyed, Info) << "no key";

    std::vector<std::string> messages;
    for (const auto& line : sink.Lines()) {
        messages.push_back(line.message);
    }
    EXPECT_EQ(messages, (std::vector<std::string>{"key 0", "key 4", "key 8", "ignores reduction", "no key"}));
}

// Reduces the captured lines to their message text, in the order the sink received them.
std::vector<std::string> Messages(const tavrin::test::CapturingLogSink& sink) {
    std::vector<std::string> messages;
    for (const auto& line : sink.Lines()) {
        messages.push_back(line.message);
    }
    return messages;
}

TEST(LoggerTest, LoggerThrottlePassesOncePerWindowAndReportsDrops) {
    tavrin::test::CapturingLogSink sink;
    tavrin::test::ScopedLogThrottleClock clock;
    auto logger = std::make_shared<Logger>("throttled", boost::none, false);
    // Tick 0 passes and opens the window. Ticks 1 to 9 follow at 100 to 900 ms, inside the 2 s,
    // which makes the nine drops that the next passing line reports.
    for (int i = 0; i < 10; ++i) {
        TAVRIN_LOG_THROTTLED(logger, Warn, std::chrono::seconds(2)) << "tick " << i;
        clock.Advance(std::chrono::milliseconds(100));
    }
    clock.Advance(std::chrono::milliseconds(1100));  // 2 s after the first, exactly
    TAVRIN_LOG_THROTTLED(logger, Warn, std::chrono::seconds(2)) << "later";
    // The interval comes with the statement, but the time of the last pass belongs to the logger.
    // The clock has not moved since "later", so even the shorter window refuses this line, and it
    // becomes the one drop reported 500 ms on.
    TAVRIN_LOG_THROTTLED(logger, Warn, std::chrono::milliseconds(500)) << "too soon for its own window";
    clock.Advance(std::chrono::milliseconds(500));
    TAVRIN_LOG_THROTTLED(logger, Warn, std::chrono::milliseconds(500)) << "half a second on";

    EXPECT_EQ(Messages(sink), (std::vector<std::string>{
                                  "tick 0",
                                  "later -- dropped [9] such message(s) in the past [2s]",
                                  "half a second on -- dropped [1] such message(s) in the past [500ms]",
                              }));
}

TEST(LoggerTest, LoggerThrottleIsSharedByTheLoggersStatements) {
    tavrin::test::CapturingLogSink sink;
    tavrin::test::ScopedLogThrottleClock clock;
    auto logger = std::make_shared<Logger>("shared", boost::none, false);
    // Six statements run at one clock reading. The first passes and the other five count as drops
    // on the same logger, whichever statement they came from.
    for (int i = 0; i < 3; ++i) {
        TAVRIN_LOG_THROTTLED(logger, Warn, std::chrono::seconds(2)) << "first " << i;
        TAVRIN_LOG_THROTTLED(logger, Warn, std::chrono::seconds(2)) << "second " << i;
    }
    clock.Advance(std::chrono::seconds(2));
    TAVRIN_LOG_THROTTLED(logger, Warn, std::chrono::seconds(2)) << "second again";
    EXPECT_EQ(Messages(sink), (std::vector<std::string>{
                                  "first 0",
                                  "second again -- dropped [5] such message(s) in the past [2s]",
                              }));
}

TEST(LoggerTest, SiteThrottleCountsPerStatement) {
    tavrin::test::CapturingLogSink sink;
    tavrin::test::ScopedLogThrottleClock clock;
    auto logger = std::make_shared<Logger>("site", boost::none, false);
    // The macro keeps its throttle per place in the source, so repeated calls of this lambda share
    // one window, while the second lambda has its own.
    auto statement = [&logger](int i) {
        TAVRIN_LOG_THROTTLED_SITE(logger, Info, std::chrono::seconds(5)) << "site " << i;
    };
    auto other = [&logger] { TAVRIN_LOG_THROTTLED_SITE(logger, Info, std::chrono::seconds(5)) << "other site"; };
    // Both sites pass at 0 s and are refused at 1, 2 and 3 s. The loop leaves the clock at 4 s,
    // and one more second completes the 5 s window, with three drops for each site.
    for (int i = 0; i < 4; ++i) {
        statement(i);
        other();
        clock.Advance(std::chrono::seconds(1));
    }
    clock.Advance(std::chrono::seconds(1));
    statement(4);
    // Each count waits for its own site's next line; none is left over for another run of the test.
    other();
    EXPECT_EQ(Messages(sink), (std::vector<std::string>{
                                  "site 0",
                                  "other site",
                                  "site 4 -- dropped [3] such message(s) in the past [5s]",
                                  "other site -- dropped [3] such message(s) in the past [5s]",
                              }));
}

TEST(LoggerTest, ThrottleWindowStartsEvenWhenKeyReductionRemovesTheStatement) {
    tavrin::test::CapturingLogSink sink;
    tavrin::test::ScopedLogThrottleClock clock;
    KeyMaskGuard mask(1);
    auto keyed = std::make_shared<Logger>("keyed", 1u, false);
    // Key 1 has the bit set that mask 1 tests, so this logger's lines are reduced away. The second
    // statement comes 1 s into the 2 s window, and neither reaches the sink.
    TAVRIN_LOG_THROTTLED(keyed, Warn, std::chrono::seconds(2)) << "reduced";
    clock.Advance(std::chrono::seconds(1));
    TAVRIN_LOG_THROTTLED(keyed, Warn, std::chrono::seconds(2)) << "dropped by the window";
    EXPECT_TRUE(sink.Lines().empty());
}

// The throttles' clock, its readings counted.
class CountingClock final : public environment::ITimeProvider {
public:
    // Keeps a reference, so the wrapped clock must outlive this one.
    explicit CountingClock(const environment::ITimeProvider& clock) : clock_(clock) {}

    std::time_t GetTime() const override { return clock_.GetTime(); }
    boost::posix_time::ptime GetPosixLocalTime() const override { return clock_.GetPosixLocalTime(); }
    boost::posix_time::ptime GetPosixUniversalTime() const override { return clock_.GetPosixUniversalTime(); }
    // The throttles take their time from the steady clock, so this is the one reading that is
    // counted. The other getters just forward.
    SteadyClockTimePoint GetSteadyClockTimePoint() const override {
        ++readings;
        return clock_.GetSteadyClockTimePoint();
    }
    SystemClockTimePoint GetSystemClockTimePoint() const override { return clock_.GetSystemClockTimePoint(); }

    // Mutable because the getter that counts is const, and atomic because a clock installed in the
    // logger can be read from several threads.
    mutable std::atomic<int> readings{0};

private:
    const environment::ITimeProvider& clock_;
};

TEST(LoggerTest, ThrottledStatementsBelowTheLevelTableReadNoClockAndLeaveTheirThrottles) {
    tavrin::test::CapturingLogSink sink;
    tavrin::test::ScopedLogThrottleClock throttleClock;
    CountingClock clock(tavrin::test::ScopedLogThrottleClock::Clock());
    // The logger holds a plain pointer to this local clock, so the previous provider must be put
    // back before the clock goes out of scope.
    const environment::ITimeProvider* const previous = Logger::timeProvider_.exchange(&clock);
    auto logger = std::make_shared<Logger>("levelled", boost::none, false);
    auto site = [&logger](int i) { TAVRIN_LOG_THROTTLED_SITE(logger, Info, std::chrono::seconds(5)) << "site " << i; };
    int composed = 0;
    // Counts how often a message is put together. The count stays at zero if refused statements
    // never evaluate their streamed expressions.
    auto compose = [&composed] { return ++composed; };

    // Raises this channel to Warn, so the Info statements in the loop are refused by the table
    // before any throttle is asked.
    ChannelLevelFilter::Install({{"levelled", LogLevel::Warn}}, LogLevel::Info);
    const int readingsBefore = clock.readings;
    for (int i = 0; i < 3; ++i) {
        TAVRIN_LOG_THROTTLED(logger, Info, std::chrono::seconds(2)) << "info " << compose();
        site(i);
    }
    EXPECT_EQ(clock.readings - readingsBefore, 0);
    EXPECT_EQ(composed, 0);
    // The window of the logger's throttle is still open, and the site's counts nothing dropped.
    TAVRIN_LOG_THROTTLED(logger, Warn, std::chrono::seconds(2)) << "warn";
    // Refused by the window that "warn" has just opened at the same clock reading.
    TAVRIN_LOG_THROTTLED(logger, Warn, std::chrono::seconds(2)) << "warn again";
    ChannelLevelFilter::Install({{"levelled", LogLevel::Info}}, LogLevel::Info);
    // The site's first real pass, and without a dropped note: the three calls refused by the table
    // were not counted. The next call falls in the new window and is the single drop that "site 5"
    // reports.
    site(3);
    site(4);
    throttleClock.Advance(std::chrono::seconds(5));
    site(5);
    // The table and the provider are undone by plain calls, not by a guard. Keep early returns,
    // such as ASSERT macros, out of the code above, or later tests would inherit both.
    ChannelLevelFilter::Uninstall();
    Logger::timeProvider_.store(previous);

    EXPECT_EQ(Messages(sink), (std::vector<std::string>{
                                  "warn",
                                  "site 3",
                                  "site 5 -- dropped [1] such message(s) in the past [5s]",
                              }));
}

TEST(LoggerTest, ZeroIntervalThrottlesPassEveryStatementOnTheDefaultClock) {
    // The default clock repeats its reading within a tick: an equal reading holds no line back.
    tavrin::test::CapturingLogSink sink;
    auto logger = std::make_shared<Logger>("unthrottled", boost::none, false);
    auto site = [&logger](int i) {
        TAVRIN_LOG_THROTTLED_SITE(logger, Info, std::chrono::microseconds(0)) << "site " << i;
    };
    std::vector<std::string> expected;
    // Logger and site throttles alternate, so the exact comparison below proves the order, that no
    // line is missing and that no dropped note was added.
    for (int i = 0; i < 50; ++i) {
        TAVRIN_LOG_THROTTLED(logger, Info, std::chrono::microseconds(0)) << "logger " << i;
        site(i);
        expected.push_back("logger " + std::to_string(i));
        expected.push_back("site " + std::to_string(i));
    }
    EXPECT_EQ(Messages(sink), expected);
}

TEST(LoggerTest, DroppedNoteNamesCountAndInterval) {
    const std::tuple<uint64_t, std::chrono::nanoseconds, const char*> cases[] = {
        {9, std::chrono::seconds(2), " -- dropped [9] such message(s) in the past [2s]"},
        {1, std::chrono::milliseconds(500), " -- dropped [1] such message(s) in the past [500ms]"},
    };
    for (const auto& [dropped, interval, text] : cases) {
        std::ostringstream stream;
        // The interval arrives in nanoseconds, and the note picks the unit from its value: two
        // whole seconds become "2s", half a second becomes "500ms".
        LogStatement::WriteDroppedNote(stream, dropped, interval);
        EXPECT_EQ(stream.str(), text);
    }
}

TEST(LoggerTest, LevelTableDecidesBeforeTheCoreAndFollowsReplacement) {
    tavrin::test::CapturingLogSink sink;
    auto listed = std::make_shared<Logger>("listed", boost::none, false);
    auto unlisted = std::make_shared<Logger>("unlisted", boost::none, false);
    int composed = 0;
    auto compose = [&composed] { return ++composed; };

    // The second argument is the level for channels the table does not list, so "unlisted" needs
    // Warn while "listed" needs only Info.
    ChannelLevelFilter::Install({{"listed", LogLevel::Info}}, LogLevel::Warn);
    TAVRIN_LOG(listed, Debug) << "listed debug " << compose();
    TAVRIN_LOG(listed, Info) << "listed info";
    TAVRIN_LOG(unlisted, Info) << "unlisted info " << compose();
    TAVRIN_LOG(unlisted, Warn) << "unlisted warn";
    EXPECT_EQ(composed, 0) << "a refused statement composes nothing";

    // Replaces the whole table. The logger made before either table must follow at once, so its
    // Warn line is now refused.
    ChannelLevelFilter::Install({{"listed", LogLevel::Error}}, LogLevel::Warn);
    TAVRIN_LOG(listed, Warn) << "listed warn after replacement";
    ChannelLevelFilter::Uninstall();
    // With the table gone, even the lowest named severity gets through to the sink.
    TAVRIN_LOG(listed, Trace) << "without a table";

    std::vector<std::string> messages;
    for (const auto& line : sink.Lines()) {
        messages.push_back(line.message);
    }
    EXPECT_EQ(messages, (std::vector<std::string>{"listed info", "unlisted warn", "without a table"}));
}

TEST(LoggerTest, NestedStatementsUseTheirOwnStreams) {
    tavrin::test::CapturingLogSink sink;
    auto logger = std::make_shared<Logger>("nested", boost::none, false);
    // Logs while the outer statement is still being composed. Its line is therefore captured
    // first, and its hex flag must not leak out: the outer 255 stays decimal, and so does the one
    // in the next statement, which may reuse a stream.
    auto inner = [&logger] {
        TAVRIN_LOG(logger, Info) << "inner " << std::hex << 255;
        return "x";
    };
    TAVRIN_LOG(logger, Info) << "outer " << inner() << " " << 255;
    TAVRIN_LOG(logger, Info) << 255 << " fresh stream state";

    std::vector<std::string> messages;
    for (const auto& line : sink.Lines()) {
        messages.push_back(line.message);
    }
    EXPECT_EQ(messages, (std::vector<std::string>{"inner ff", "outer x 255", "255 fresh stream state"}));
}

// The lines a run of statements leaves, one before each clock step, throttled on the logger or on a
// statement's own confined throttle.
std::vector<std::string> ThrottledLines(tavrin::test::ScopedLogThrottleClock& clock, bool confined,
                                        std::chrono::milliseconds interval,
                                        const std::vector<std::chrono::milliseconds>& steps) {
    tavrin::test::CapturingLogSink sink;
    // A new logger and a new throttle for each run mean that the caller's clock can simply move on
    // from one run to the next without an open window or a drop count carrying over.
    auto logger = std::make_shared<Logger>("throttled", boost::none, false);
    ConfinedThrottle throttle(interval);
    for (size_t i = 0; i < steps.size(); ++i) {
        // The step comes before the statement, so steps[i] is the gap between line i - 1 and line
        // i, and steps[0] has no effect on the windows.
        clock.Advance(steps[i]);
        // The confined throttle got its interval when it was built, whereas the logger's throttle
        // receives it with each statement.
        if (confined) {
            TAVRIN_LOG_THROTTLED_BY(throttle, logger, Warn) << "line " << i;
        } else {
            TAVRIN_LOG_THROTTLED(logger, Warn, interval) << "line " << i;
        }
    }
    return Messages(sink);
}

TEST(LoggerTest, ConfinedThrottleHasTheLoggerThrottlesWindowsAndCounts) {
    using std::chrono::milliseconds;
    tavrin::test::ScopedLogThrottleClock clock;
    const std::vector<milliseconds> tenthSteps(10, milliseconds(100));
    struct Case {
        milliseconds interval;
        std::vector<milliseconds> steps;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {milliseconds(2000),
         {milliseconds(0), milliseconds(100), milliseconds(100), milliseconds(1800), milliseconds(1)},
         {"line 0", "line 3 -- dropped [2] such message(s) in the past [2s]"}},
        // Exactly one interval on passes; a millisecond short does not.
        {milliseconds(500),
         {milliseconds(0), milliseconds(499), milliseconds(1), milliseconds(0), milliseconds(500)},
         {"line 0", "line 2 -- dropped [1] such message(s) in the past [500ms]",
          "line 4 -- dropped [1] such message(s) in the past [500ms]"}},
        {milliseconds(0), {milliseconds(0), milliseconds(0), milliseconds(1)}, {"line 0", "line 1", "line 2"}},
        {milliseconds(30000), tenthSteps, {"line 0"}},
    };
    for (const Case& c : cases) {
        const auto confined = ThrottledLines(clock, true, c.interval, c.steps);
        EXPECT_EQ(confined, c.expected) << c.interval.count() << " ms";
        // Runs the same steps on the logger's throttle, so the two kinds cannot drift apart in
        // their windows or their notes.
        EXPECT_EQ(confined, ThrottledLines(clock, false, c.interval, c.steps)) << c.interval.count() << " ms";
    }
}

TEST(LoggerTest, ConfinedThrottleBelowTheLevelTableReadsNoClockAndKeepsItsWindow) {
    tavrin::test::CapturingLogSink sink;
    tavrin::test::ScopedLogThrottleClock throttleClock;
    CountingClock clock(tavrin::test::ScopedLogThrottleClock::Clock());
    const environment::ITimeProvider* const previous = Logger::timeProvider_.exchange(&clock);
    auto logger = std::make_shared<Logger>("confined", boost::none, false);
    ConfinedThrottle throttle(std::chrono::seconds(2));

    // Info is below the table's level for this channel, so the loop must neither read the clock
    // nor open the throttle's window. If it did open it, "warn" would be refused.
    ChannelLevelFilter::Install({{"confined", LogLevel::Warn}}, LogLevel::Info);
    for (int i = 0; i < 3; ++i) {
        TAVRIN_LOG_THROTTLED_BY(throttle, logger, Info) << "info " << i;
    }
    EXPECT_EQ(clock.readings, 0);
    TAVRIN_LOG_THROTTLED_BY(throttle, logger, Warn) << "warn";
    TAVRIN_LOG_THROTTLED_BY(throttle, logger, Warn) << "warn again";
    // One reading for each statement that got past the table, whether the throttle then let it
    // pass or not.
    EXPECT_EQ(clock.readings, 2);
    ChannelLevelFilter::Uninstall();
    Logger::timeProvider_.store(previous);

    EXPECT_EQ(Messages(sink), (std::vector<std::string>{"warn"}));
}

TEST(LoggerTest, SiteThrottlePassesFirstThenCounts) {
    // Asks the throttle directly, without a macro or a logger. No test clock is set, so this
    // relies on the four calls taking less than 5 s.
    SiteThrottle site(std::chrono::seconds(5));
    EXPECT_TRUE(site.Pass().pass);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(site.Pass().pass);
    }
}

}  // namespace
}  // namespace logging
}  // namespace tavrin
