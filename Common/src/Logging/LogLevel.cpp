/*
 * Converts log levels to their names and back through one table, indexed by the numeric value of
 * the level.
 */
#include "Common/Logging/LogLevel.h"

#include <boost/algorithm/string/predicate.hpp>

namespace tavrin {
namespace logging {
namespace {

// The order must follow the values of the LogLevel enumerators, because both directions use the
// index as the level.
constexpr const char* kNames[] = {"All", "Trace", "Debug", "Info", "Warn", "Error", "Fatal", "Off"};
constexpr size_t kNameCount = sizeof(kNames) / sizeof(kNames[0]);

}  // namespace

std::ostream& operator<<(std::ostream& stream, const LogLevel& level) {
    const auto value = static_cast<uint16_t>(level);
    // A value outside the table is printed as a number instead of reading past its end.
    if (value < kNameCount) {
        return stream << kNames[value];
    }
    return stream << "[Unknown tavrin::logging::LogLevel=" << value << "]";
}

bool TryFromStringCaseInsensitive(const std::string& text, LogLevel* level) {
    for (size_t i = 0; i < kNameCount; ++i) {
        if (boost::algorithm::iequals(text, kNames[i])) {
            *level = static_cast<LogLevel>(i);
            return true;
        }
    }
    // The level is left untouched when no name matches.
    return false;
}

}  // namespace logging
}  // namespace tavrin
