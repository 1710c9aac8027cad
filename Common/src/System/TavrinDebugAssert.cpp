/*
 * Reports failed assertions and checks. For a debug assertion, Decide picks the observer and
 * whether a log line is due, and Fail then acts on that decision, which also carries the number of
 * lines dropped since the last one. FailCheck goes another way: it is not throttled, and it logs,
 * flushes and throws. The switches are process-wide atomics, while the throttle state belongs to
 * each DebugAssertSite.
 */
#include "Common/System/TavrinDebugAssert.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Logging/LoggerSingleton.h"
#include "Common/Logging/LoggingVerbosityHelper.h"
#include "Common/System/TavrinException.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace tavrin {
namespace system {
namespace {

// The monotonic clock as of its last tick: a 5-second window needs no finer reading, and a flood of
// throttled failures pays a few nanoseconds each for it.
int64_t TavrinDebugAssertNowMicroseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    return int64_t{now.tv_sec} * 1000000 + now.tv_nsec / 1000;
}

constexpr int64_t kTavrinDebugAssertWindowMicroseconds = int64_t{TavrinDebugAssert::kThrottleWindowSeconds} * 1000000;
// One second more than the window, so that the first failure at a new site passes: with a 5-second
// window the site starts as if last logged 6 seconds ago.
constexpr int64_t kBackDatingMicroseconds = kTavrinDebugAssertWindowMicroseconds + 1000000;

}  // namespace

std::atomic<bool> TavrinDebugAssert::enabled{false};
std::atomic<TavrinDebugAssert::FailureObserver> TavrinDebugAssert::failureObserver{nullptr};
// Read once, during static initialisation. The variable turns throttling off by being set at all,
// whatever its value.
std::atomic<bool> TavrinDebugAssert::throttleLogging{std::getenv("TAVRIN_DISABLE_THROTTLE_LOGGING_DEBUG_ASSERT") ==
                                                     nullptr};

DebugAssertSite::DebugAssertSite()
    : lastLoggedMicroseconds_(TavrinDebugAssertNowMicroseconds() - kBackDatingMicroseconds) {}

bool DebugAssertSite::TryPass(uint64_t* dropped) {
    return TryPassAt(TavrinDebugAssertNowMicroseconds(), dropped);
}

bool DebugAssertSite::TryPassAt(int64_t now, uint64_t* dropped) {
    // With a 5-second window and a last line at 10 s, a failure at 14 s is dropped (9 < 10) and
    // one at 15 s passes (10 < 10 is false).
    if (now - kTavrinDebugAssertWindowMicroseconds < lastLoggedMicroseconds_.load(std::memory_order_relaxed)) {
        droppedCount_.fetch_add(1, std::memory_order_relaxed);
        return false;
    }
    // Only a pass restarts the window, so a steady flood cannot keep pushing the next line ahead.
    // The exchange reads and clears the count in one step, so a drop counted meanwhile goes to a
    // later line.
    lastLoggedMicroseconds_.store(now, std::memory_order_relaxed);
    *dropped = droppedCount_.exchange(0, std::memory_order_relaxed);
    return true;
}

void TavrinDebugAssert::PrepareStream(std::ostream& stream) {
    stream.iword(logging::LoggingVerbosityHelper::kVerbosityOptionIndex) = 1;
}

std::string TavrinDebugAssert::ComposeText(const std::string& message, const char* file, int line) {
    // Cut before the location is added, so file and line survive however long the message is.
    const std::string kept =
        message.size() > kMaximumMessageLength ? message.substr(0, kMaximumMessageLength) : message;
    return TavrinException(kept, StripSourcePrefix(file), line).what();
}

DebugAssertDecision TavrinDebugAssert::Decide(DebugAssertSite& site) {
    DebugAssertDecision decision;
    // Loaded once into the decision, so Fail tests and calls the same pointer even if the observer
    // is replaced in between.
    decision.observer = failureObserver.load(std::memory_order_acquire);
    // A logger that takes no Warn leaves the site's throttle as it is.
    const auto& logger = logging::LoggerSingleton::singletonLogger_;
    if (logger == nullptr || !logger->PassesPrefilter(logging::LogLevel::Warn)) {
        return decision;
    }
    decision.write = !throttleLogging.load(std::memory_order_relaxed) || site.TryPass(&decision.dropped);
    return decision;
}

void TavrinDebugAssert::Fail(const DebugAssertDecision& decision, const std::ostringstream& message, const char* file,
                             int line) {
    // Comes before the write test, so the observer also hears of failures that the throttle keeps
    // out of the log.
    if (decision.observer != nullptr) {
        decision.observer(ComposeText(message.str(), file, line));
    }
    if (!decision.write) {
        return;
    }
    TAVRIN_LOG(logging::LoggerSingleton::singletonLogger_, Warn)
        << ComposeLine(message.str(), file, line, decision.dropped);
}

std::string TavrinDebugAssert::ComposeLine(const std::string& message, const char* file, int line, uint64_t dropped) {
    std::string text = ComposeText(message, file, line);
    if (dropped != 0) {
        std::ostringstream note;
        logging::LogStatement::WriteDroppedNote(note, dropped, std::chrono::seconds(kThrottleWindowSeconds));
        text += note.str();
    }
    return text;
}

void TavrinDebugAssert::FailCheck(const std::string& message, const char* file, int line, logging::LogLevel level) {
    const std::string kept =
        message.size() > kMaximumMessageLength ? message.substr(0, kMaximumMessageLength) : message;
    const char* path = StripSourcePrefix(file);
    TAVRIN_LOG_AT(logging::LoggerSingleton::singletonLogger_, level) << TavrinException(kept, path, line).what();
    // Must precede the throw, since an uncaught exception would end the process.
    logging::Logger::Flush();
    throw TavrinException(kept, path, line);
}

// Returns a pointer into the given string, not a copy. "../../Common/a.cpp" gives "Common/a.cpp",
// but "./../a.cpp" gives "../a.cpp", because the "../" loop does not run again.
const char* TavrinDebugAssert::StripSourcePrefix(const char* file) {
    while (std::strncmp(file, "../", 3) == 0) {
        file += 3;
    }
    while (std::strncmp(file, "./", 2) == 0) {
        file += 2;
    }
    return file;
}

}  // namespace system
}  // namespace tavrin
