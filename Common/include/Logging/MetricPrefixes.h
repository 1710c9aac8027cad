#pragma once

#include <cstdint>
#include <ostream>
#include <string>

namespace tavrin {
namespace logging {

// Metric prefixes, valued by their power of ten.
enum class MetricPrefixes : int64_t {
    Nano = -9,
    Micro = -6,
    Milli = -3,
    None = 0,
    Kilo = 3,
    Mega = 6,
    Giga = 9,
    Tera = 12,
};

std::ostream& operator<<(std::ostream& stream, const MetricPrefixes& prefix);

}  // namespace logging

// "n", "u", "m", "", "k", "M", "G", "T"; other values as "[Unknown tavrin::logging::MetricPrefixes=N]".
std::string ToStdString(const logging::MetricPrefixes& prefix);

template <typename T>
bool TryFromString(const char* text, T* value);

// The reverse of ToStdString, case-sensitive; *prefix is left alone for any other text.
template <>
bool TryFromString<logging::MetricPrefixes>(const char* text, logging::MetricPrefixes* prefix);

}  // namespace tavrin
