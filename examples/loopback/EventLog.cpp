/*
 * Prints time-stamped lines to standard output. The stamp is made before the lock is taken, so it
 * tells when the event was reported; printing and flushing share the lock. Fail goes through Say
 * and must not lock itself.
 */
#include "EventLog.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace tavrin {
namespace examples {

void EventLog::Say(const std::string& text) {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto milliseconds =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char stamp[32];
    std::snprintf(stamp, sizeof(stamp), "%02d:%02d:%02d.%03d", utc.tm_hour, utc.tm_min, utc.tm_sec,
                  static_cast<int>(milliseconds));
    std::lock_guard<std::mutex> lock(mutex_);
    std::printf("%s %s\n", stamp, text.c_str());
    // Lets a reader on a pipe see each line at once.
    std::fflush(stdout);
}

void EventLog::Fail(const std::string& step, const std::string& detail) {
    Say("FAILED " + step + ": " + detail);
}

}  // namespace examples
}  // namespace tavrin
