#pragma once

#include <cstdint>
#include <ostream>
#include <string>

namespace tavrin {
namespace statistics {

// The unit of a time series, kept as the "unit" label of its monitored resource.
enum class UnitType : uint16_t {
    ratio = 0,
    microseconds = 1,
    count = 2,
    sequenceNumber = 3,
    milliseconds = 4,
    bitsPerSecond = 5,
    compactNtpTimestamp = 6,
    bytes = 7,
    enumeration = 8,
};

// The unit's name ("ratio" ... "enum"); other values as "[Unknown tavrin::statistics::UnitType=N]".
std::ostream& operator<<(std::ostream& stream, const UnitType& unitType);

}  // namespace statistics

template <typename T>
T FromString(const std::string& text);

// The unit whose name is exactly the text; any other text fails the check.
template <>
statistics::UnitType FromString<statistics::UnitType>(const std::string& text);

}  // namespace tavrin
