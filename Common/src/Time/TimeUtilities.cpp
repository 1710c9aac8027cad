#include "Common/Time/TimeUtilities.h"

#include "Common/Logging/MetricPrefixes.h"
#include "Common/Logging/PhysicalQuantityReaderWriter.h"

#include <Poco/DateTime.h>
#include <Poco/DateTimeParser.h>

#include <boost/date_time/c_local_time_adjustor.hpp>
#include <boost/date_time/gregorian/gregorian.hpp>
#include <boost/date_time/posix_time/posix_time.hpp>
#include <boost/optional.hpp>
#include <boost/regex.hpp>

#include <cctype>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <vector>

namespace tavrin {
namespace time {
namespace {

constexpr int kFirstCalendarYear = 1970;
constexpr const char* kSecondUnits = "s";

struct DateTimeFormat {
    std::string format;
    // False: a local wall-clock time of this device.
    bool isUniversal;
};

// In the order in which they are tried.
const std::vector<DateTimeFormat> kDateTimeFormats = {
    {"%Y-%m-%dT%H:%M:%S.%FZ", true},
    {"%Y-%m-%dT%H:%M:%S.%iZ", true},
    {"%Y-%m-%dT%H:%M:%SZ", true},
    {"%Y-%m-%f %H:%M:%S", true},
    {"%w, %e-%b-%y %H:%M:%S %Z", true},
    {"%W, %e %b %y %H:%M:%S %Z", true},
    {"%h:%M %a", false},
    {"%h:%M%a", false},
    {"%h:%M %A", false},
    {"%h:%M%A", false},
    {"%h:%M:%S %a", false},
    {"%h:%M:%S%a", false},
    {"%h:%M:%S %A", false},
    {"%h:%M:%S%A", false},
};

// ISO 8601 with a numeric zone offset ("+0000", "-02:30", "+01"), as HLS playlists carry it. The
// parser does not check a format's literal characters, so the "...Z" formats above would read such a
// text and drop its offset: these texts are recognised first and read with the offset's own formats.
const boost::regex kIsoOffsetDateTimeRegex(R"(\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}(\.\d{1,9})?[+-]\d{2}(:?\d{2})?)");
const DateTimeFormat kIsoOffsetFractionFormat = {"%Y-%m-%dT%H:%M:%S.%F%z", true};
const DateTimeFormat kIsoOffsetFormat = {"%Y-%m-%dT%H:%M:%S%z", true};

// Universal minus local time, taken once for the process: later changes of zone or daylight-saving time are
// not followed. Conversion errors of the platform reach the caller.
const boost::posix_time::time_duration& UniversalMinusLocal() {
    static const boost::posix_time::time_duration offset = [] {
        const boost::posix_time::ptime universal = boost::posix_time::microsec_clock::universal_time();
        const boost::posix_time::ptime local =
            boost::date_time::c_local_adjustor<boost::posix_time::ptime>::utc_to_local(universal);
        return universal - local;
    }();
    return offset;
}

bool IsQuantityCharacter(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '+' || c == '-' || c == '.';
}

// Skips leading white space and reads the longest run of quantity characters, which must end the text.
template <typename Duration>
bool TryReadDuration(const std::string& text, const boost::optional<logging::MetricPrefixes>& defaultPrefix,
                     const char* unitName, Duration* result, std::string* errorMessage) {
    size_t start = 0;
    while (start < text.size() && std::isspace(static_cast<unsigned char>(text[start])) != 0) {
        ++start;
    }
    size_t end = start;
    while (end < text.size() && IsQuantityCharacter(text[end])) {
        ++end;
    }
    unsigned long count = 0;
    // A count beyond the signed range of the duration would wrap to a negative duration: refused.
    if (end == text.size() &&
        logging::PhysicalQuantityReaderWriter::TryReadQuantity<logging::MetricPrefixes, unsigned long>(
            text.substr(start, end - start), kSecondUnits, defaultPrefix, false, &count) &&
        count <= static_cast<unsigned long>(std::numeric_limits<typename Duration::rep>::max())) {
        *result = Duration(static_cast<typename Duration::rep>(count));
        return true;
    }
    *errorMessage = "Unable to convert [" + text + "] to " + unitName;
    return false;
}

}  // namespace

boost::posix_time::ptime TimeUtilities::ParseFromStringToUniversalPosixTime(const std::string& text) {
    std::vector<DateTimeFormat> isoOffsetFormats;
    const bool hasIsoOffset = boost::regex_match(text, kIsoOffsetDateTimeRegex);
    if (hasIsoOffset) {
        isoOffsetFormats.push_back(text.find('.') != std::string::npos ? kIsoOffsetFractionFormat : kIsoOffsetFormat);
    }
    for (const DateTimeFormat& format : hasIsoOffset ? isoOffsetFormats : kDateTimeFormats) {
        Poco::DateTime parsed;
        int zoneDifferenceSeconds = 0;
        if (!Poco::DateTimeParser::tryParse(format.format, text, parsed, zoneDifferenceSeconds)) {
            continue;
        }
        boost::gregorian::date day;
        try {
            // Time-only formats leave the year before 1970; so does a full date before it.
            day = parsed.year() < kFirstCalendarYear
                      ? boost::gregorian::day_clock::local_day()
                      : boost::gregorian::date(static_cast<unsigned short>(parsed.year()),
                                               static_cast<unsigned short>(parsed.month()),
                                               static_cast<unsigned short>(parsed.day()));
        } catch (const std::out_of_range&) {
            // A date the calendar cannot hold is a text that matches no format, not a failure of the caller.
            return boost::posix_time::ptime(boost::posix_time::not_a_date_time);
        }
        const boost::posix_time::time_duration timeOfDay =
            boost::posix_time::hours(parsed.hour()) + boost::posix_time::minutes(parsed.minute()) +
            boost::posix_time::seconds(parsed.second()) +
            boost::posix_time::microseconds(parsed.millisecond() * 1000 + parsed.microsecond());
        const boost::posix_time::ptime written(day, timeOfDay);
        if (format.isUniversal) {
            return written - boost::posix_time::seconds(zoneDifferenceSeconds);
        }
        return written + UniversalMinusLocal();
    }
    return boost::posix_time::ptime(boost::posix_time::not_a_date_time);
}

bool TimeUtilities::TryReadMilliseconds(const std::string& text, std::chrono::milliseconds* result,
                                        std::string* errorMessage) {
    return TryReadDuration(text, logging::MetricPrefixes::Milli, "milliseconds", result, errorMessage);
}

bool TimeUtilities::TryReadSeconds(const std::string& text, std::chrono::seconds* result, std::string* errorMessage) {
    return TryReadDuration(text, logging::MetricPrefixes::None, "seconds", result, errorMessage);
}

bool TimeUtilities::TryWriteMilliseconds(const std::chrono::milliseconds& value, std::string* text,
                                         std::string* /*errorMessage*/) {
    *text = std::to_string(value.count());
    return true;
}

bool TimeUtilities::TryWriteSeconds(const std::chrono::seconds& value, std::string* text,
                                    std::string* /*errorMessage*/) {
    *text = std::to_string(value.count());
    return true;
}

}  // namespace time
}  // namespace tavrin
