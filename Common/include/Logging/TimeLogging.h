#pragma once

#include <chrono>
#include <ctime>
#include <ostream>
#include <string>

#include <boost/date_time/posix_time/ptime.hpp>

namespace tavrin {
namespace logging {

// The one textual time format of the program, UTC with six fractional digits and "Z"
// (2021-03-04T05:06:07.000042Z), and a compact time of day for file names.
class TimeLogging {
public:
    using TimePoint = std::chrono::time_point<std::chrono::system_clock, std::chrono::microseconds>;

    // HHMMSS followed by three digits of milliseconds (truncated). Leaves the stream's fill at '0'
    // and its base decimal. Special ptime values throw std::out_of_range.
    static void TimeToStreamWithMillisecondsForFilename(std::ostream* stream, const boost::posix_time::ptime& time);

    // The Zulu form of a ptime. Special ptime values throw std::out_of_range.
    static std::ostream& DateTimeToStreamInZuluFormat(std::ostream* stream, const boost::posix_time::ptime& time);

    // The Zulu form of a time point; nothing when the C library cannot break it down.
    static void PrintTimePointInZuluFormat(std::ostream& stream, const TimePoint& timePoint);

    static bool TryGetGMTime(const std::time_t& seconds, std::tm* brokenDown);

    // The Zulu form, or an empty string when the time cannot be broken down.
    static std::string FormatDateTimeInZuluFormat(const TimePoint& timePoint);

    // Reads "%Y-%m-%dT%H:%M:%S" (a fraction and "Z" after it are ignored); the time point is written
    // only on success, with whole-second precision.
    static bool TryZuluFormatToDateTime(const std::string& text, TimePoint* timePoint);
};

}  // namespace logging
}  // namespace tavrin
