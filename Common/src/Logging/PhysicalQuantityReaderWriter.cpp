/*
 * Writes quantities with a fitting binary prefix and reads them with an optional metric one. Both
 * directions use the numeric value of a prefix as an exponent, of two when writing and of ten when
 * reading, and scale by the difference between two exponents. The tables also supply the unit
 * lists.
 */
#include "Common/Logging/PhysicalQuantityReaderWriter.h"

#include "Logging/QuantityRounding.h"

#include <cmath>
#include <cstdlib>
#include <sstream>

#include <boost/regex.hpp>

namespace tavrin {
namespace logging {
namespace {

// Must stay in ascending order, since WriteQuantity walks it backwards to find the largest fitting
// prefix, and must contain None, which ends that search.
constexpr BinaryPrefixes kBinaryPrefixes[] = {BinaryPrefixes::None, BinaryPrefixes::Kibi, BinaryPrefixes::Mebi,
                                              BinaryPrefixes::Gibi, BinaryPrefixes::Tebi};
constexpr MetricPrefixes kMetricPrefixes[] = {MetricPrefixes::Nano, MetricPrefixes::Micro, MetricPrefixes::Milli,
                                              MetricPrefixes::None, MetricPrefixes::Kilo,  MetricPrefixes::Mega,
                                              MetricPrefixes::Giga, MetricPrefixes::Tera};

template <typename Prefix, size_t N>
std::string UnitsList(const Prefix (&prefixes)[N], const char* units) {
    std::ostringstream stream;
    for (size_t i = 0; i < N; ++i) {
        stream << (i == 0 ? "" : ", ") << prefixes[i] << units;
    }
    return stream.str();
}

// A decimal number as the reader's expression admits it: optional minus, digits, optional point.
bool TryReadLongDouble(const std::string& text, long double* value) {
    // Without this check an empty text would pass, because strtold would stop at its start, which
    // is also its end.
    if (text.empty()) {
        return false;
    }
    char* end = nullptr;
    *value = std::strtold(text.c_str(), &end);
    return end == text.c_str() + text.size();
}

}  // namespace

template <>
std::string PhysicalQuantityReaderWriter::GetUnitsList<BinaryPrefixes>(const char* units) {
    return UnitsList(kBinaryPrefixes, units);
}

template <>
std::string PhysicalQuantityReaderWriter::GetUnitsList<MetricPrefixes>(const char* units) {
    return UnitsList(kMetricPrefixes, units);
}

template <>
std::string PhysicalQuantityReaderWriter::WriteQuantity<BinaryPrefixes, unsigned long>(
    const unsigned long& value, const char* units, const boost::optional<BinaryPrefixes>& prefix) {
    const int64_t countedIn = prefix ? static_cast<int64_t>(*prefix) : 0;
    std::ostringstream stream;
    for (auto candidate = std::rbegin(kBinaryPrefixes); candidate != std::rend(kBinaryPrefixes); ++candidate) {
        // Rescales from the prefix the value is counted in to the candidate. With Kibi as 10, a
        // plain 1536 is below 1 for Tebi, Gibi and Mebi and becomes 1.5 at Kibi; a value of 0
        // falls through to None.
        const double scaled = static_cast<double>(value) *
                              std::ldexp(1.0, static_cast<int>(countedIn - static_cast<int64_t>(*candidate)));
        if (scaled >= 1.0 || *candidate == BinaryPrefixes::None) {
            stream << scaled << *candidate << units;
            return stream.str();
        }
    }
    return stream.str();
}

template <>
bool PhysicalQuantityReaderWriter::TryReadQuantity<MetricPrefixes, unsigned long>(
    const std::string& input, const char* units, const boost::optional<MetricPrefixes>& defaultPrefix,
    bool noSmallerPrefix, unsigned long* value) {
    // The prefix group first grabs all letters and then backs off until the units fit, so
    // "1.5kbit" with units "bit" yields "k". A point needs digits after it: ".5" matches, "5."
    // does not.
    const boost::regex expression(std::string("(?<value>-?([0-9]*\\.)?[0-9]+)(?<units>(?<prefix>[A-Za-z]*)?") + units +
                                  ")?");
    boost::smatch match;
    if (!boost::regex_match(input, match, expression)) {
        return false;
    }
    long double number = 0;
    if (!TryReadLongDouble(match["value"].str(), &number) || number < 0) {
        return false;
    }
    const int64_t defaultPower = defaultPrefix ? static_cast<int64_t>(*defaultPrefix) : 0;
    const bool hasUnits = match["units"].matched && match["units"].length() > 0;
    // A bare number counts as already being in the default prefix and is not scaled.
    if (hasUnits || !defaultPrefix) {
        const std::string prefixText = match["prefix"].matched ? match["prefix"].str() : std::string();
        int64_t power = 0;
        if (!prefixText.empty()) {
            MetricPrefixes prefix = MetricPrefixes::None;
            if (!TryFromString<MetricPrefixes>(prefixText.c_str(), &prefix)) {
                return false;
            }
            power = static_cast<int64_t>(prefix);
            if (noSmallerPrefix && power < defaultPower) {
                return false;
            }
        }
        // The result is in units of the default prefix. With Kilo as 3 and Mega as 6, "1500kbit"
        // read with a Mega default becomes 1500 * 10^-3 = 1.5 and is rounded to 2.
        number *= std::pow(10.0L, static_cast<long double>(power - defaultPower));
    }
    // Exactly 2^64 passes here and is then clamped to 2^64 - 1.
    if (std::fabs(number) > kTwoToThe64) {
        return false;
    }
    *value = RoundAndClampToUnsigned64(number);
    return true;
}

}  // namespace logging
}  // namespace tavrin
