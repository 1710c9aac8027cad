/*
 * Checks conversions between time values and text: time points and ptimes are written in Zulu
 * format or as a file name part, Zulu text is read back, and seconds are broken down into calendar
 * fields. Expected values are fixed microsecond counts since 1970, including ones before it, and
 * failing input is checked for what it leaves behind.
 */
#include "Common/Logging/TimeLogging.h"
#include "CommonTest/ExpectedDebugAssertions.h"

#include <gtest/gtest.h>

#include <sstream>

#include <boost/date_time/posix_time/posix_time.hpp>

namespace tavrin {
namespace logging {
namespace {

using boost::posix_time::ptime;
using TimePoint = TimeLogging::TimePoint;

ptime Time(int year, int month, int day, int hours, int minutes, int seconds, int microseconds) {
    return ptime(boost::gregorian::date(year, month, day),
                 boost::posix_time::hours(hours) + boost::posix_time::minutes(minutes) +
                     boost::posix_time::seconds(seconds) + boost::posix_time::microseconds(microseconds));
}

TEST(TimeLoggingTest, TimePointsInZuluFormat) {
    // The last case needs rounding down: -1 microsecond belongs to the second before 1970 with the
    // fraction 999999, while division that truncates toward zero would land on second 0 with a
    // negative fraction.
    const std::pair<int64_t, const char*> cases[] = {
        {0, "1970-01-01T00:00:00.000000Z"},
        {5, "1970-01-01T00:00:00.000005Z"},
        {1614834367000042, "2021-03-04T05:06:07.000042Z"},
        {1614834367999999, "2021-03-04T05:06:07.999999Z"},
        {-1, "1969-12-31T23:59:59.999999Z"},
    };
    for (const auto& [microseconds, expected] : cases) {
        const TimePoint timePoint{std::chrono::microseconds(microseconds)};
        EXPECT_EQ(TimeLogging::FormatDateTimeInZuluFormat(timePoint), expected);
        std::ostringstream stream;
        TimeLogging::PrintTimePointInZuluFormat(stream, timePoint);
        EXPECT_EQ(stream.str(), expected);
    }
}

TEST(TimeLoggingTest, PtimeWriters) {
    std::ostringstream zulu;
    TimeLogging::DateTimeToStreamInZuluFormat(&zulu, Time(2021, 3, 4, 5, 6, 7, 42));
    EXPECT_EQ(zulu.str(), "2021-03-04T05:06:07.000042Z");

    // Milliseconds are cut, not rounded: 123999 microseconds give 123. The second row shows the
    // padding, as 9 h becomes 09 and 4 ms become 004.
    const std::pair<ptime, const char*> fileNames[] = {
        {Time(2021, 3, 4, 5, 6, 7, 123999), "050607123"},
        {Time(2021, 3, 4, 9, 5, 7, 4000), "090507004"},
    };
    for (const auto& [time, expected] : fileNames) {
        std::ostringstream stream;
        TimeLogging::TimeToStreamWithMillisecondsForFilename(&stream, time);
        EXPECT_EQ(stream.str(), expected);
        EXPECT_EQ(stream.fill(), '0') << "the fill stays set";
    }

    std::ostringstream special;
    EXPECT_THROW(TimeLogging::DateTimeToStreamInZuluFormat(&special, ptime(boost::posix_time::not_a_date_time)),
                 std::out_of_range);
}

TEST(TimeLoggingTest, ReadsZuluTextToWholeSeconds) {
    TimePoint timePoint;
    ASSERT_TRUE(TimeLogging::TryZuluFormatToDateTime("2021-03-04T05:06:07.123456Z", &timePoint));
    EXPECT_EQ(timePoint.time_since_epoch().count(), 1614834367000000);
    // The closing Z and the fraction may both be missing. One second before 1970 is -1000000
    // microseconds.
    ASSERT_TRUE(TimeLogging::TryZuluFormatToDateTime("1969-12-31T23:59:59", &timePoint));
    EXPECT_EQ(timePoint.time_since_epoch().count(), -1000000);

    // An arbitrary non-zero value, so that a failed read that cleared or changed the result would
    // show.
    const TimePoint untouched{std::chrono::microseconds(77)};
    for (const char* text : {"", "abc", "T"}) {
        TimePoint result = untouched;
        EXPECT_FALSE(TimeLogging::TryZuluFormatToDateTime(text, &result)) << text;
        EXPECT_EQ(result, untouched);
    }
}

TEST(TimeLoggingTest, UnbreakableSecondsAreReported) {
    // Has to be alive before the failing conversion below, which is expected to raise a debug
    // assertion.
    const tavrin::test::ExpectedDebugAssertions expectedDebugAssertions;
    std::tm brokenDown{};
    // With a 64-bit time_t this is a year in the hundreds of billions, more than the int field
    // tm_year can hold.
    EXPECT_FALSE(TimeLogging::TryGetGMTime(std::numeric_limits<std::time_t>::max(), &brokenDown));
    EXPECT_TRUE(TimeLogging::TryGetGMTime(0, &brokenDown));
    // tm_year counts from 1900, so 70 is 1970.
    EXPECT_EQ(brokenDown.tm_year, 70);
}

}  // namespace
}  // namespace logging
}  // namespace tavrin
