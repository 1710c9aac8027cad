/*
 * Checks the parsing of date texts into universal time and the reading and writing of second and
 * millisecond counts. Fixed inputs sit in two tables that drive parameterised tests, so a new case
 * is usually one more row. Texts whose result depends on the current day have tests of their own,
 * which compare against a day sampled around the parse. One of these changes the process's TZ
 * variable and has to put it back before it ends.
 */
#include "Common/Time/TimeUtilities.h"

#include <gtest/gtest.h>
#include <boost/date_time/gregorian/gregorian.hpp>
#include <boost/date_time/posix_time/posix_time.hpp>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

namespace tavrin {
namespace time {
namespace {

using boost::posix_time::ptime;
using boost::posix_time::time_from_string;

struct ParseCase {
    const char* name;
    const char* text;
    const char* universal;  // nullptr: not-a-date-time
};

// Expected times have the offset removed: 05:06:07 at +0200 gives 03:06:07, and at -02:30 gives
// 07:36:07. Removing it can change the date too, as 00:30 at +0100 falls on the day before.
const ParseCase kUniversalCases[] = {
    {"ZuluWithMicroseconds", "2021-03-04T05:06:07.123456Z", "2021-03-04 05:06:07.123456"},
    {"ZuluWithMilliseconds", "2021-03-04T05:06:07.123Z", "2021-03-04 05:06:07.123"},
    {"ZuluWholeSeconds", "2021-03-04T05:06:07Z", "2021-03-04 05:06:07"},
    {"DateAndTime", "2021-03-04 05:06:07", "2021-03-04 05:06:07"},
    {"CookieDateTwoHoursEast", "Thu, 4-Mar-21 05:06:07 +0200", "2021-03-04 03:06:07"},
    {"RfcDateGmt", "Thursday, 4 Mar 21 05:06:07 GMT", "2021-03-04 05:06:07"},
    {"OffsetZeroAsFfmpegWritesIt", "2021-03-04T05:06:07.123+0000", "2021-03-04 05:06:07.123"},
    {"OffsetOneHourEast", "2021-03-04T05:06:07.123+0100", "2021-03-04 04:06:07.123"},
    {"OffsetWithColonWest", "2021-03-04T05:06:07-02:30", "2021-03-04 07:36:07"},
    {"OffsetHoursOnly", "2021-03-04T05:06:07.5+01", "2021-03-04 04:06:07.5"},
    {"OffsetAcrossMidnight", "2021-03-04T00:30:00+0100", "2021-03-03 23:30:00"},
    {"NoFormatMatches", "2021-13-45 99:99:99", nullptr},
    {"ImpossibleDate", "2021-02-30T05:06:07Z", nullptr},
    {"Empty", "", nullptr},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ParseCase. Without it a failure would show the struct's raw bytes.
void PrintTo(const ParseCase& c, std::ostream* stream) {
    *stream << c.name;
}

class TimeParseTest : public testing::TestWithParam<ParseCase> {};

TEST_P(TimeParseTest, ParsesToUniversalTime) {
    const ParseCase& c = GetParam();
    const ptime parsed = TimeUtilities::ParseFromStringToUniversalPosixTime(c.text);
    // Failure is reported through the returned value, not an exception. The branch also keeps a
    // null pointer away from time_from_string.
    if (c.universal == nullptr) {
        EXPECT_TRUE(parsed.is_not_a_date_time()) << parsed;
    } else {
        EXPECT_EQ(parsed, time_from_string(c.universal));
    }
}

// The case name becomes part of the test name, so each must be unique and use only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, TimeParseTest, testing::ValuesIn(kUniversalCases),
                         [](const testing::TestParamInfo<ParseCase>& info) { return std::string(info.param.name); });

// Runs the parse within one local day, so that a run across midnight cannot compare it with another day.
template <typename Parse>
auto OnOneLocalDay(Parse parse) -> std::pair<ptime, decltype(parse())> {
    for (;;) {
        const auto day = boost::gregorian::day_clock::local_day();
        auto result = parse();
        // If the day changed during the parse, the result is dropped and the parse runs again, so
        // parse must be repeatable. The day follows the zone in force, so a test that sets TZ must
        // do so before calling this.
        if (boost::gregorian::day_clock::local_day() == day) {
            return {ptime(day), std::move(result)};
        }
    }
}

// The only test that reads a local time, so the process's offset is taken under the zone it sets.
TEST(TimeParseTest, TimeOnlyTextIsTodaysLocalTimeInUniversalTime) {
    const char* previous = std::getenv("TZ");
    // Copied before setenv, which may invalidate the text that getenv returned; afterwards
    // previous is only compared with null.
    const std::string saved = previous != nullptr ? previous : "";
    setenv("TZ", "EST5", 1);  // five hours west of universal time, no daylight-saving time
    tzset();

    const auto parse = [] {
        return std::vector<ptime>{TimeUtilities::ParseFromStringToUniversalPosixTime("3:15 pm"),
                                  TimeUtilities::ParseFromStringToUniversalPosixTime("3:15PM"),
                                  TimeUtilities::ParseFromStringToUniversalPosixTime("11:15:30 am")};
    };
    const auto [today, parsed] = OnOneLocalDay(parse);
    // 3:15 pm is 15:15 local, so 20:15 universal on the same date. EXPECT rather than ASSERT
    // matters here: a failed ASSERT would return before TZ is restored.
    EXPECT_EQ(parsed[0], today + boost::posix_time::hours(15 + 5) + boost::posix_time::minutes(15));
    EXPECT_EQ(parsed[1], today + boost::posix_time::hours(15 + 5) + boost::posix_time::minutes(15));
    EXPECT_EQ(parsed[2], today + boost::posix_time::hours(11 + 5) + boost::posix_time::minutes(15) +
                             boost::posix_time::seconds(30));

    if (previous != nullptr) {
        setenv("TZ", saved.c_str(), 1);
    } else {
        unsetenv("TZ");
    }
    tzset();
}

// Only the date is replaced: the result is 05:06:07.5 on the current local day, and the written
// time is not shifted by the local offset.
TEST(TimeParseTest, DateBefore1970TakesTodayWithTheWrittenTime) {
    const auto [today, parsed] =
        OnOneLocalDay([] { return TimeUtilities::ParseFromStringToUniversalPosixTime("1960-03-04T05:06:07.5Z"); });
    EXPECT_EQ(parsed, today + boost::posix_time::time_duration(5, 6, 7) + boost::posix_time::milliseconds(500));
}

struct DurationCase {
    const char* text;
    bool isSeconds;
    bool ok;
    // In seconds or milliseconds as isSeconds says; not compared when ok is false.
    int64_t count;
};

void PrintTo(const DurationCase& c, std::ostream* stream) {
    *stream << "[" << c.text << "] as " << (c.isSeconds ? "seconds" : "milliseconds");
}

// A bare number takes the target unit, and prefixes scale it: 2ks is 2000 seconds, or 2000000 ms.
// Leading spaces pass, but trailing or inner ones do not. 1.5 seconds reads as 2, so the fraction
// is not simply cut off. The last two rows exceed the signed 64-bit range and must be refused, not
// wrapped to a negative count.
const DurationCase kDurationCases[] = {
    {"250", false, true, 250},
    {"250ms", false, true, 250},
    {"  250ms", false, true, 250},
    {"1.5s", false, true, 1500},
    {"2ks", false, true, 2000000},
    {"2", true, true, 2},
    {"1500ms", true, true, 2},
    {"1.5", true, true, 2},
    {"250ms ", false, false, 0},
    {"-5", false, false, 0},
    {"5 s", false, false, 0},
    {"", false, false, 0},
    {"abc", true, false, 0},
    {"10Ts", true, true, 10000000000000},
    {"10000000000000000000", true, false, 0},
    {"18446744073709551615", true, false, 0},
};

class DurationReadTest : public testing::TestWithParam<DurationCase> {};

TEST_P(DurationReadTest, ReadsQuantitiesOfSeconds) {
    const DurationCase& c = GetParam();
    std::string error = "untouched";
    if (c.isSeconds) {
        // No row expects -7, so it reveals whether a failed read wrote to the result.
        std::chrono::seconds result(-7);
        EXPECT_EQ(TimeUtilities::TryReadSeconds(c.text, &result, &error), c.ok);
        EXPECT_EQ(result.count(), c.ok ? c.count : -7);
        EXPECT_EQ(error, c.ok ? "untouched" : "Unable to convert [" + std::string(c.text) + "] to seconds");
    } else {
        std::chrono::milliseconds result(-7);
        EXPECT_EQ(TimeUtilities::TryReadMilliseconds(c.text, &result, &error), c.ok);
        EXPECT_EQ(result.count(), c.ok ? c.count : -7);
        EXPECT_EQ(error, c.ok ? "untouched" : "Unable to convert [" + std::string(c.text) + "] to milliseconds");
    }
}

// Without a name generator the tests are numbered by row; the texts hold spaces and dots, which
// test names do not allow.
INSTANTIATE_TEST_SUITE_P(Cases, DurationReadTest, testing::ValuesIn(kDurationCases));

TEST(DurationWriteTest, WritesTheCountWithoutUnit) {
    std::string text;
    std::string error = "untouched";
    EXPECT_TRUE(TimeUtilities::TryWriteMilliseconds(std::chrono::milliseconds(1500), &text, &error));
    EXPECT_EQ(text, "1500");
    // The same string is reused, so "-3" also shows that the text is replaced, not appended to.
    // Negative counts can be written, although the table above has the milliseconds reader refuse
    // "-5".
    EXPECT_TRUE(TimeUtilities::TryWriteSeconds(std::chrono::seconds(-3), &text, &error));
    EXPECT_EQ(text, "-3");
    EXPECT_EQ(error, "untouched");
}

}  // namespace
}  // namespace time
}  // namespace tavrin
