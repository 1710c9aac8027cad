#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace statistics {

// The type of the values of a time series.
enum class ValueType : uint16_t {
    BOOL = 0,
    INT64 = 1,
    DOUBLE = 2,
    STRING = 3,
};

// "BOOL", "INT64", "DOUBLE", "STRING"; other values as "[Unknown tavrin::statistics::ValueType=N]".
std::ostream& operator<<(std::ostream& stream, const ValueType& valueType);

}  // namespace statistics
}  // namespace tavrin
