/*
 * Turns points in time into text for logs and file names, and parses the zulu form back. Boost
 * times go through BreakDown and PutTime, which use the stream's own locale; TimePoint values are
 * split into seconds and microseconds, broken down by gmtime_r and formatted in local buffers.
 * Both routes add the fraction as a separate step, because std::tm holds nothing finer than a
 * second. PutTime leaves the stream on decimal and zero fill, and the ptime methods need that for
 * the digits they write after it.
 */
#include "Common/Logging/TimeLogging.h"

#include "Common/System/Checks.h"

#include <cstdio>
#include <iomanip>
#include <locale>
#include <sstream>

#include <boost/date_time/posix_time/posix_time.hpp>

namespace tavrin {
namespace logging {
namespace {

constexpr char kZuluPattern[] = "%Y-%m-%dT%H:%M:%S";
constexpr char kFileNamePattern[] = "%H%M%S";
constexpr int64_t kMicrosecondsPerSecond = 1000000;

// patternLength excludes the terminating NUL: the facet works on a begin and end pointer and would
// write the NUL as text. Fill and base are not restored afterwards.
void PutTime(std::ostream* stream, const std::tm& brokenDown, const char* pattern, size_t patternLength) {
    stream->fill('0');
    *stream << std::dec;
    const auto& facet = std::use_facet<std::time_put<char>>(stream->getloc());
    facet.put(std::ostreambuf_iterator<char>(*stream), *stream, stream->fill(), &brokenDown, pattern,
              pattern + patternLength);
}

std::tm BreakDown(const boost::posix_time::ptime& time) {
    std::tm brokenDown = boost::posix_time::to_tm(time);
    // Negative marks daylight saving as unknown; a ptime carries no such information.
    brokenDown.tm_isdst = -1;
    return brokenDown;
}

// 12:34:56.789012 is 45296789012 microseconds into the day, and the remainder is 789012.
int64_t MicrosecondsWithinSecond(const boost::posix_time::ptime& time) {
    return time.time_of_day().total_microseconds() % kMicrosecondsPerSecond;
}

// Whole seconds rounded down, so the fraction is never negative, also before 1970.
void SplitTimePoint(const TimeLogging::TimePoint& timePoint, std::time_t* seconds, int64_t* microseconds) {
    const int64_t count = timePoint.time_since_epoch().count();
    int64_t wholeSeconds = count / kMicrosecondsPerSecond;
    int64_t fraction = count % kMicrosecondsPerSecond;
    // Division truncates towards zero, so a count of -1 gives second 0 and fraction -1; the
    // correction turns that into second -1 and fraction 999999.
    if (fraction < 0) {
        fraction += kMicrosecondsPerSecond;
        --wholeSeconds;
    }
    *seconds = static_cast<std::time_t>(wholeSeconds);
    *microseconds = fraction;
}

}  // namespace

// 09:05:07.042 becomes 090507042. Milliseconds are cut off, not rounded, and no date is written,
// so the same time on another day gives the same text.
void TimeLogging::TimeToStreamWithMillisecondsForFilename(std::ostream* stream, const boost::posix_time::ptime& time) {
    const std::tm brokenDown = BreakDown(time);
    PutTime(stream, brokenDown, kFileNamePattern, sizeof(kFileNamePattern) - 1);
    *stream << std::setw(3) << MicrosecondsWithinSecond(time) / 1000;
}

// The Z is appended without any conversion, so the caller must pass a time that is already UTC.
std::ostream& TimeLogging::DateTimeToStreamInZuluFormat(std::ostream* stream, const boost::posix_time::ptime& time) {
    const std::tm brokenDown = BreakDown(time);
    PutTime(stream, brokenDown, kZuluPattern, sizeof(kZuluPattern) - 1);
    *stream << "." << std::setw(6) << MicrosecondsWithinSecond(time) << "Z";
    return *stream;
}

bool TimeLogging::TryGetGMTime(const std::time_t& seconds, std::tm* brokenDown) {
    // Fills the caller's struct rather than a shared static one; null means that the year does not
    // fit an int.
    if (gmtime_r(&seconds, brokenDown) == nullptr) {
        TAVRIN_DEBUG_ASSERT(false, "Error occured trying to get GMT time from time [" << seconds << "].");
        return false;
    }
    return true;
}

// Writes nothing to the stream when the seconds cannot be broken down.
void TimeLogging::PrintTimePointInZuluFormat(std::ostream& stream, const TimePoint& timePoint) {
    std::time_t seconds = 0;
    int64_t microseconds = 0;
    SplitTimePoint(timePoint, &seconds, &microseconds);
    std::tm brokenDown{};
    if (!TryGetGMTime(seconds, &brokenDown)) {
        return;
    }
    char text[64];
    const size_t length = std::strftime(text, sizeof(text), kZuluPattern, &brokenDown);
    char fraction[16];
    std::snprintf(fraction, sizeof(fraction), ".%06lldZ", static_cast<long long>(microseconds));
    stream << std::string(text, length) << fraction;
}

std::string TimeLogging::FormatDateTimeInZuluFormat(const TimePoint& timePoint) {
    std::time_t seconds = 0;
    int64_t microseconds = 0;
    SplitTimePoint(timePoint, &seconds, &microseconds);
    std::tm brokenDown{};
    if (TryGetGMTime(seconds, &brokenDown)) {
        char text[64];
        const size_t length = std::strftime(text, sizeof(text), kZuluPattern, &brokenDown);
        // strftime returns 0 when the text does not fit, and the array contents are then
        // unspecified.
        if (length != 0) {
            const int written =
                std::snprintf(text + length, sizeof(text) - length, ".%.6uZ", static_cast<unsigned>(microseconds));
            if (written > 0) {
                return std::string(text, length + static_cast<size_t>(written));
            }
        }
    }
    // Reached only after a failed step above; the caller then gets an empty string.
    std::ostringstream printed;
    PrintTimePointInZuluFormat(printed, timePoint);
    TAVRIN_DEBUG_ASSERT(false, "Unable to convert time [" << printed.str() << "] to zulu-formatted string.");
    return std::string();
}

bool TimeLogging::TryZuluFormatToDateTime(const std::string& text, TimePoint* timePoint) {
    std::istringstream stream(text);
    // The locale takes ownership of the facet. Starting from the classic locale keeps parsing
    // independent of the global one.
    stream.imbue(std::locale(std::locale::classic(), new boost::posix_time::time_input_facet(kZuluPattern)));
    boost::posix_time::ptime time(boost::posix_time::not_a_date_time);
    stream >> time;
    // On failure timePoint keeps its old value.
    if (stream.fail() || stream.bad()) {
        return false;
    }
    static const boost::posix_time::ptime kEpoch(boost::gregorian::date(1970, 1, 1));
    const int64_t milliseconds = (time - kEpoch).total_milliseconds();
    *timePoint = TimePoint(std::chrono::milliseconds(milliseconds));
    return true;
}

}  // namespace logging
}  // namespace tavrin
