/*
 * Checks how a number with an optional metric prefix and unit is read into a whole count of a
 * chosen base, and how prefixes convert to and from text. The first test runs a table through
 * TryReadQuantity, covering rounding, range, strict spelling and the option to refuse small
 * prefixes. The second checks the prefix conversions alone, including values and texts that match
 * no prefix.
 */
#include "Common/Logging/MetricPrefixes.h"
#include "Common/Logging/PhysicalQuantityReaderWriter.h"

#include <gtest/gtest.h>

#include <boost/optional.hpp>

#include <string>

namespace tavrin {
namespace logging {
namespace {

TEST(PhysicalQuantityReaderWriterTest, MetricQuantitiesReadIntoWholeCountsOfTheBaseUnit) {
    struct Case {
        const char* text;
        const char* unit;
        boost::optional<MetricPrefixes> base;
        bool noSmallerPrefix;
        bool ok;
        unsigned long value;
    };
    const auto milli = boost::make_optional(MetricPrefixes::Milli);
    const auto kilo = boost::make_optional(MetricPrefixes::Kilo);
    const boost::optional<MetricPrefixes> none;
    // A number without a unit is already in the base, so "250" stays 250, while "2s" in
    // milliseconds becomes 2000. Fractions round to the nearest count with halves going up: 500us
    // is 0.5ms and gives 1, 0.4ms gives 0. "20000Ts" is refused because 2 * 10^19 milliseconds
    // exceed 64 bits.
    const Case cases[] = {
        // Durations counted in milliseconds.
        {"250", "s", milli, false, true, 250},
        {"250ms", "s", milli, false, true, 250},
        {"2s", "s", milli, false, true, 2000},
        {"1.5s", "s", milli, false, true, 1500},
        {".5s", "s", milli, false, true, 500},
        {"0.5ms", "s", milli, false, true, 1},
        {"0.4ms", "s", milli, false, true, 0},
        {"500us", "s", milli, false, true, 1},
        {"3ks", "s", milli, false, true, 3000000},
        {"007ms", "s", milli, false, true, 7},
        {"-5ms", "s", milli, false, false, 0},
        {"+5ms", "s", milli, false, false, 0},
        {"5 ms", "s", milli, false, false, 0},
        {"5ms ", "s", milli, false, false, 0},
        {"5MS", "s", milli, false, false, 0},
        {"5mS", "s", milli, false, false, 0},
        {"5min", "s", milli, false, false, 0},
        {"5mss", "s", milli, false, false, 0},
        {"5.", "s", milli, false, false, 0},
        {"1e3ms", "s", milli, false, false, 0},
        {"", "s", milli, false, false, 0},
        {"20000Ts", "s", milli, false, false, 0},
        // Exactly 2^64 saturates; beyond it is refused.
        {"18446744073709551616", "s", none, false, true, 18446744073709551615UL},
        {"36893488147419103232", "s", none, false, false, 0},
        // Bit rates counted in bits per second.
        {"5Mbps", "bps", none, false, true, 5000000},
        {"1.5kbps", "bps", none, false, true, 1500},
        {"800", "bps", none, false, true, 800},
        {"800bps", "bps", none, false, true, 800},
        {"5Kbps", "bps", none, false, false, 0},
        // Prefixes below the base refused on request; a bare unit is not a prefix.
        {"5mbps", "bps", kilo, true, false, 0},
        {"5bps", "bps", kilo, true, true, 0},
        {"5000bps", "bps", kilo, true, true, 5},
        {"5mbps", "bps", kilo, false, true, 0},
    };
    for (const auto& c : cases) {
        // The start value matches no expected result, so the check below also proves that a
        // refused text leaves the output untouched.
        unsigned long value = 12345;
        // The extra parentheses keep the macro from splitting its argument at the comma between
        // the template arguments.
        EXPECT_EQ((PhysicalQuantityReaderWriter::TryReadQuantity<MetricPrefixes, unsigned long>(
                      c.text, c.unit, c.base, c.noSmallerPrefix, &value)),
                  c.ok)
            << "[" << c.text << "] in " << c.unit;
        EXPECT_EQ(value, c.ok ? c.value : 12345UL) << "[" << c.text << "] in " << c.unit;
    }
}

TEST(PhysicalQuantityReaderWriterTest, PrefixTextsAreExactAndOthersAreNamedUnknown) {
    EXPECT_EQ(ToStdString(MetricPrefixes::Milli), "m");
    EXPECT_EQ(ToStdString(MetricPrefixes::None), "");
    EXPECT_EQ(ToStdString(static_cast<MetricPrefixes>(1)), "[Unknown tavrin::logging::MetricPrefixes=1]");
    // Starting from Tera makes the change to None visible, since an empty text is a valid prefix.
    MetricPrefixes prefix = MetricPrefixes::Tera;
    EXPECT_TRUE(TryFromString("", &prefix));
    EXPECT_EQ(prefix, MetricPrefixes::None);
    EXPECT_TRUE(TryFromString("u", &prefix));
    EXPECT_EQ(prefix, MetricPrefixes::Micro);
    EXPECT_FALSE(TryFromString("K", &prefix));
    EXPECT_FALSE(TryFromString("x", &prefix));
    // The two failed reads must leave the Micro from the last success in place.
    EXPECT_EQ(prefix, MetricPrefixes::Micro);
}

}  // namespace
}  // namespace logging
}  // namespace tavrin
