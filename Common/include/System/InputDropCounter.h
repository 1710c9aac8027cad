#pragma once

#include "Common/Logging/LogStatement.h"
#include "Common/Logging/LoggerSingleton.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tavrin {
namespace system {

// Counts outside input (a datagram, a record, a line) refused for one reason, and throttles the
// Warn line that reports it: one line per reason per 5 seconds, carrying how many were dropped
// since. Bad wire data is expected; our own broken invariants stay debug assertions.
//
// Counters live for the whole process (declare them at namespace scope) and register themselves
// under their reason, so that statistics and tests read them by name.
class InputDropCounter {
public:
    static constexpr int kThrottleWindowSeconds = 5;

    explicit InputDropCounter(const char* reason);
    ~InputDropCounter();
    InputDropCounter(const InputDropCounter&) = delete;
    InputDropCounter& operator=(const InputDropCounter&) = delete;

    const char* GetReason() const { return reason_; }
    uint64_t GetCount() const { return count_.load(std::memory_order_relaxed); }

    // Counts one drop and decides whether its line is written now. Unthrottled while
    // TavrinDebugAssert::throttleLogging is off, as the debug assertions are.
    logging::ThrottleDecision CountDrop();
    // Counts one drop whose line another throttle decides.
    void CountOnly() { count_.fetch_add(1, std::memory_order_relaxed); }
    // The decision of such a throttle, unthrottled as CountDrop is.
    static logging::ThrottleDecision Decide(logging::SiteThrottle& throttle);

    // The sum of the counters registered under a reason (zero when none is).
    static uint64_t CountOf(const std::string& reason);
    // The sum of every registered counter.
    static uint64_t CountAll();
    // Each reason with its count, in registration order; one entry per reason.
    static std::vector<std::pair<std::string, uint64_t>> Snapshot();

private:
    const char* const reason_;
    std::atomic<uint64_t> count_{0};
    // The throttle of the reason's line, on the monotonic clock: counters are built during static
    // initialization, before the loggers' clock is set.
    std::atomic<int64_t> lastLineMicroseconds_;
    std::atomic<uint64_t> droppedSinceLine_{0};
    InputDropCounter* next_ = nullptr;
};

}  // namespace system
}  // namespace tavrin

// Refuses a piece of outside input: counts it under the counter's reason and writes a Warn line
// through the "Assert" logger. The line's text is composed only when the throttle lets it pass:
//   TAVRIN_DROP_INPUT(truncatedDrops) << "Buffer size [" << size << "] is too small";
#define TAVRIN_DROP_INPUT(counter)                                                                                  \
    for (::tavrin::logging::LogStatement tavrinLogStatement_(*::tavrin::logging::LoggerSingleton::singletonLogger_, \
                                                             ::tavrin::logging::LogLevel::Warn,                     \
                                                             (counter).CountDrop());                                \
         tavrinLogStatement_; tavrinLogStatement_.Push())                                                           \
    tavrinLogStatement_.Stream()

// The same through a given logger, and with a throttle of the caller's own (a per-stream one, say).
#define TAVRIN_DROP_INPUT_TO(logger, counter)                                                              \
    for (::tavrin::logging::LogStatement tavrinLogStatement_(*(logger), ::tavrin::logging::LogLevel::Warn, \
                                                             (counter).CountDrop());                       \
         tavrinLogStatement_; tavrinLogStatement_.Push())                                                  \
    tavrinLogStatement_.Stream()

#define TAVRIN_DROP_INPUT_THROTTLED(logger, counter, siteThrottle)                               \
    for (::tavrin::logging::LogStatement tavrinLogStatement_(                                    \
             *(logger), ::tavrin::logging::LogLevel::Warn,                                       \
             ((counter).CountOnly(), ::tavrin::system::InputDropCounter::Decide(siteThrottle))); \
         tavrinLogStatement_; tavrinLogStatement_.Push())                                        \
    tavrinLogStatement_.Stream()

// A detail line of a refusal that the site deciding it counts: throttled per site, not counted.
#define TAVRIN_DROP_DETAIL()                                                                            \
    for (::tavrin::logging::LogStatement tavrinLogStatement_(                                           \
             *::tavrin::logging::LoggerSingleton::singletonLogger_, ::tavrin::logging::LogLevel::Warn,  \
             ::tavrin::system::InputDropCounter::Decide([]() -> ::tavrin::logging::SiteThrottle& {      \
                 static ::tavrin::logging::SiteThrottle site{                                           \
                     std::chrono::seconds(::tavrin::system::InputDropCounter::kThrottleWindowSeconds)}; \
                 return site;                                                                           \
             }()));                                                                                     \
         tavrinLogStatement_; tavrinLogStatement_.Push())                                               \
    tavrinLogStatement_.Stream()
