/*
 * Converts metric prefixes to their symbols and back through one shared table, so both directions
 * agree. Streaming goes through ToStdString.
 */
#include "Common/Logging/MetricPrefixes.h"

#include <cstring>

namespace tavrin {
namespace logging {
namespace {

struct PrefixText {
    MetricPrefixes prefix;
    const char* text;
};

constexpr PrefixText kTexts[] = {
    {MetricPrefixes::Nano, "n"}, {MetricPrefixes::Micro, "u"}, {MetricPrefixes::Milli, "m"},
    {MetricPrefixes::None, ""},  {MetricPrefixes::Kilo, "k"},  {MetricPrefixes::Mega, "M"},
    {MetricPrefixes::Giga, "G"}, {MetricPrefixes::Tera, "T"},
};

}  // namespace

std::ostream& operator<<(std::ostream& stream, const MetricPrefixes& prefix) {
    return stream << ToStdString(prefix);
}

}  // namespace logging

std::string ToStdString(const logging::MetricPrefixes& prefix) {
    for (const auto& entry : logging::kTexts) {
        if (entry.prefix == prefix) {
            return entry.text;
        }
    }
    // The cast to 32 unsigned bits makes a negative unknown value print as a large number: -1
    // appears as 4294967295.
    return "[Unknown tavrin::logging::MetricPrefixes=" +
           std::to_string(static_cast<uint32_t>(static_cast<int64_t>(prefix))) + "]";
}

// Matching is exact and case-sensitive: "m" is Milli, "M" is Mega, and an empty text is None. On
// failure the output stays untouched.
template <>
bool TryFromString<logging::MetricPrefixes>(const char* text, logging::MetricPrefixes* prefix) {
    for (const auto& entry : logging::kTexts) {
        if (std::strcmp(entry.text, text) == 0) {
            *prefix = entry.prefix;
            return true;
        }
    }
    return false;
}

}  // namespace tavrin
