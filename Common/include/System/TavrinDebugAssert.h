#pragma once

#include "Common/Logging/LogLevel.h"

#include <atomic>
#include <cstdint>
#include <sstream>
#include <string>

namespace tavrin {
namespace system {

// Per-site throttle of a failed debug assertion: one line per 5 seconds per site.
class DebugAssertSite {
public:
    DebugAssertSite();

    // True when the line may be written now; *dropped receives the failures counted since.
    bool TryPass(uint64_t* dropped);
    // The same at a given time of the monotonic clock, in microseconds.
    bool TryPassAt(int64_t nowMicroseconds, uint64_t* dropped);

private:
    std::atomic<int64_t> lastLoggedMicroseconds_;
    std::atomic<uint64_t> droppedCount_{0};
};

// What one failed debug assertion does: the observer it tells (null for none) and whether its line
// is written, with the failures of its site dropped since the last line.
struct DebugAssertDecision {
    void (*observer)(const std::string& text) = nullptr;
    bool write = false;
    uint64_t dropped = 0;

    // True when the message is needed at all.
    bool Composes() const { return observer != nullptr || write; }
};

// The log-only check and the throwing check behind the macros of System/Checks.h.
class TavrinDebugAssert {
public:
    static std::atomic<bool> enabled;
    // Called with the check text of every failed debug assertion, throttled or not, on the thread
    // that failed it. Test executables install one that fails the running test.
    using FailureObserver = void (*)(const std::string& text);
    static std::atomic<FailureObserver> failureObserver;
    // True unless TAVRIN_DISABLE_THROTTLE_LOGGING_DEBUG_ASSERT exists when the process loads.
    static std::atomic<bool> throttleLogging;

    static constexpr size_t kMaximumMessageLength = 1023;
    static constexpr int kThrottleWindowSeconds = 5;

    // Prepares the stream that composes a check's message (verbose printers).
    static void PrepareStream(std::ostream& stream);

    // "<file>:<line>: <message>" with the message cut to its first 1023 characters.
    static std::string ComposeText(const std::string& message, const char* file, int line);

    // Decides a failure of the site before its message is composed: the line is written when the
    // "Assert" logger takes Warn and the site's throttle (or no throttle) lets it pass.
    static DebugAssertDecision Decide(DebugAssertSite& site);
    // Tells the decision's observer and writes the line when the decision says so.
    static void Fail(const DebugAssertDecision& decision, const std::ostringstream& message, const char* file,
                     int line);

    // The line a failed debug assertion writes: the check text, and the dropped-count tail when
    // failures of the site were dropped since its last line.
    static std::string ComposeLine(const std::string& message, const char* file, int line, uint64_t dropped);

    [[noreturn]] static void FailCheck(const std::string& message, const char* file, int line, logging::LogLevel level);

    // Path of a source file relative to the source tree.
    static const char* StripSourcePrefix(const char* file);
};

}  // namespace system
}  // namespace tavrin
