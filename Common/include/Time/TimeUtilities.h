#pragma once

#include <boost/date_time/posix_time/posix_time_types.hpp>

#include <chrono>
#include <string>

namespace tavrin {
namespace time {

// Reads and writes the system's time texts: dates and times in the formats of play-list manifests and options,
// and durations written as quantities of seconds ("250", "250ms", "1.5s"). Usable from any thread.
class TimeUtilities {
public:
    // Universal time of the first matching format, or not-a-date-time when none matches. Time-only texts are
    // local wall-clock times of today, converted with the process's universal-minus-local offset, which is
    // taken once, at the first such text.
    static boost::posix_time::ptime ParseFromStringToUniversalPosixTime(const std::string& text);

    static bool TryReadMilliseconds(const std::string& text, std::chrono::milliseconds* result,
                                    std::string* errorMessage);
    static bool TryReadSeconds(const std::string& text, std::chrono::seconds* result, std::string* errorMessage);

    // The count as a decimal integer without unit.
    static bool TryWriteMilliseconds(const std::chrono::milliseconds& value, std::string* text,
                                     std::string* errorMessage);
    static bool TryWriteSeconds(const std::chrono::seconds& value, std::string* text, std::string* errorMessage);
};

}  // namespace time
}  // namespace tavrin
