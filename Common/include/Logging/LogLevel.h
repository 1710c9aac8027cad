#pragma once

#include <cstdint>
#include <ostream>
#include <string>

namespace tavrin {
namespace logging {

enum class LogLevel : uint16_t {
    All = 0,
    Trace = 1,
    Debug = 2,
    Info = 3,
    Warn = 4,
    Error = 5,
    Fatal = 6,
    Off = 7,
};

std::ostream& operator<<(std::ostream& stream, const LogLevel& level);

// Reads one of the eight level names, ignoring case.
bool TryFromStringCaseInsensitive(const std::string& text, LogLevel* level);

}  // namespace logging
}  // namespace tavrin
