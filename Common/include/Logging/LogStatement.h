#pragma once

#include "Common/Logging/LogLevel.h"
#include "Common/Logging/Logger.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <limits>
#include <ostream>
#include <type_traits>

namespace tavrin {
namespace logging {

// Outcome of a time throttle for one statement.
struct ThrottleDecision {
    bool pass = true;
    uint64_t dropped = 0;
    std::chrono::nanoseconds interval{0};
};

// Per-site throttle state of the site form of throttled statements.
class SiteThrottle {
public:
    explicit SiteThrottle(std::chrono::nanoseconds interval);

    ThrottleDecision Pass();

private:
    std::chrono::nanoseconds interval_;
    std::atomic<uint64_t> droppedCount_{0};
    std::atomic<int64_t> lastEmittedMicroseconds_;
};

// The time throttle of one statement of an object that one thread at a time uses (a pipeline
// stage): the logger-wide throttle's windows and counts for a statement whose logger throttles
// nothing else, without its atomic read-modify-write per statement. Passes the first statement,
// then one per interval, and counts those it drops.
class ConfinedThrottle {
public:
    explicit ConfinedThrottle(std::chrono::nanoseconds interval) : interval_(interval) {}

    ThrottleDecision Pass();

private:
    const std::chrono::nanoseconds interval_;
    // Atomic only so that a use from two threads at once is no data race; never read-modify-written.
    std::atomic<int64_t> lastEmittedNanoseconds_{std::numeric_limits<int64_t>::min()};
    std::atomic<uint64_t> droppedCount_{0};
};

// One log statement: decides, opens the record, lends a stream for the text and pushes the record,
// with the throttle's note appended when statements were dropped. Used only by the TAVRIN_LOG
// macros. A statement that does not pass costs only the inline decision: no record, no stream.
class LogStatementSlot;

class LogStatement {
public:
    LogStatement(Logger& logger, LogLevel level) : logger_(logger) {
        if (logger.PassesPrefilter(level)) {
            Open(level);
        }
    }

    LogStatement(Logger& logger, LogLevel level, const ThrottleDecision& decision)
        : logger_(logger), decision_(decision) {
        if (decision.pass && logger.PassesPrefilter(level)) {
            Open(level);
        }
    }

    // Throttled: `decide` (returning a ThrottleDecision) is asked only when the level table lets the
    // level pass, so that a statement below it reads no clock and leaves its throttle as it is.
    // The decision is made where it is kept, with no copy, so that its fields are read as written.
    template <typename Decide, typename = std::enable_if_t<std::is_invocable_r_v<ThrottleDecision, Decide&>>>
    LogStatement(Logger& logger, LogLevel level, Decide&& decide)
        : logger_(logger), decision_(logger.PassesLevelTable(level) ? decide() : ThrottleDecision{false, 0, {}}) {
        if (decision_.pass && logger.PassesKeyReduction()) {
            Open(level);
        }
    }

    LogStatement(const LogStatement&) = delete;
    LogStatement& operator=(const LogStatement&) = delete;

    ~LogStatement() {
        if (slot_ != nullptr) {
            Abandon();
        }
    }

    explicit operator bool() const { return slot_ != nullptr; }

    std::ostream& Stream() { return *stream_; }

    void Push();

    // Writes " -- dropped [N] such message(s) in the past [I]".
    static void WriteDroppedNote(std::ostream& stream, uint64_t dropped, std::chrono::nanoseconds interval);

private:
    void Open(LogLevel level);
    void Abandon();

    Logger& logger_;
    ThrottleDecision decision_;
    // The open record and its stream, lent by the thread's pool; null when nothing is written.
    LogStatementSlot* slot_ = nullptr;
    std::ostream* stream_ = nullptr;
};

}  // namespace logging
}  // namespace tavrin

// TAVRIN_LOG(logger, Info) << "text " << value;   -- logger is a pointer (shared or raw) to a Logger
#define TAVRIN_LOG_AT(logger, level)                                                                   \
    for (::tavrin::logging::LogStatement tavrinLogStatement_(*(logger), (level)); tavrinLogStatement_; \
         tavrinLogStatement_.Push())                                                                   \
    tavrinLogStatement_.Stream()

#define TAVRIN_LOG(logger, level) TAVRIN_LOG_AT(logger, ::tavrin::logging::LogLevel::level)

// Throttled on the logger's own state, shared by all throttled statements of that logger.
#define TAVRIN_LOG_THROTTLED(logger, level, throttleInterval)                                                \
    for (::tavrin::logging::LogStatement tavrinLogStatement_(                                                \
             *(logger), ::tavrin::logging::LogLevel::level,                                                  \
             [&]() {                                                                                         \
                 ::tavrin::logging::ThrottleDecision decision;                                               \
                 decision.interval = std::chrono::duration_cast<std::chrono::nanoseconds>(throttleInterval); \
                 decision.pass = (logger)->TryPassThrottle(decision.interval, &decision.dropped);            \
                 return decision;                                                                            \
             });                                                                                             \
         tavrinLogStatement_; tavrinLogStatement_.Push())                                                    \
    tavrinLogStatement_.Stream()

// Throttled on state of this statement alone.
#define TAVRIN_LOG_THROTTLED_SITE(logger, level, throttleInterval)                            \
    for (::tavrin::logging::LogStatement tavrinLogStatement_(                                 \
             *(logger), ::tavrin::logging::LogLevel::level,                                   \
             []() {                                                                           \
                 static ::tavrin::logging::SiteThrottle site(                                 \
                     std::chrono::duration_cast<std::chrono::nanoseconds>(throttleInterval)); \
                 return site.Pass();                                                          \
             });                                                                              \
         tavrinLogStatement_; tavrinLogStatement_.Push())                                     \
    tavrinLogStatement_.Stream()

// Throttled on a ConfinedThrottle of the caller's own, e.g. a member of a stage.
#define TAVRIN_LOG_THROTTLED_BY(throttle, logger, level)                                                    \
    for (::tavrin::logging::LogStatement tavrinLogStatement_(*(logger), ::tavrin::logging::LogLevel::level, \
                                                             [&]() { return (throttle).Pass(); });          \
         tavrinLogStatement_; tavrinLogStatement_.Push())                                                   \
    tavrinLogStatement_.Stream()
