#include "Logging/LogStatement.h"

#include <utility>

namespace tavrin {
namespace logging {
namespace {

int64_t NowMicroseconds() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

SiteThrottle::SiteThrottle(std::chrono::nanoseconds interval)
    : interval_(interval),
      // Back-dated by the interval and one second, so the first execution passes.
      lastEmittedMicroseconds_(NowMicroseconds() -
                               std::chrono::duration_cast<std::chrono::microseconds>(interval).count() -
                               1000000) {}

ThrottleDecision SiteThrottle::Pass() {
    ThrottleDecision decision;
    decision.interval = interval_;
    const int64_t now = NowMicroseconds();
    const int64_t intervalMicroseconds =
        std::chrono::duration_cast<std::chrono::microseconds>(interval_).count();
    if (now - intervalMicroseconds < lastEmittedMicroseconds_.load(std::memory_order_relaxed)) {
        droppedCount_.fetch_add(1, std::memory_order_relaxed);
        decision.pass = false;
        return decision;
    }
    lastEmittedMicroseconds_.store(now, std::memory_order_relaxed);
    decision.dropped = droppedCount_.exchange(0, std::memory_order_relaxed);
    return decision;
}

LogStatement::LogStatement(Logger& logger, LogLevel level)
    : logger_(logger),
      record_(logger.OpenRecord(level)) {
    if (record_) {
        stream_.attach_record(record_);
    }
}

LogStatement::LogStatement(Logger& logger, LogLevel level, const ThrottleDecision& decision)
    : logger_(logger),
      decision_(decision) {
    if (decision.pass) {
        record_ = logger.OpenRecord(level);
        if (record_) {
            stream_.attach_record(record_);
        }
    }
}

void LogStatement::Push() {
    if (decision_.dropped != 0) {
        WriteDroppedNote(stream_.stream(), decision_.dropped, decision_.interval);
    }
    stream_.flush();
    stream_.detach_from_record();
    logger_.push_record(std::move(record_));
    record_.reset();
}

void LogStatement::WriteDroppedNote(std::ostream& stream, uint64_t dropped, std::chrono::nanoseconds interval) {
    stream << " -- dropped [" << dropped << "] such message(s) in the past [";
    const auto milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(interval);
    if (milliseconds.count() % 1000 == 0) {
        stream << milliseconds.count() / 1000 << "s";
    } else {
        stream << milliseconds.count() << "ms";
    }
    stream << "]";
}

}  // namespace logging
}  // namespace tavrin
