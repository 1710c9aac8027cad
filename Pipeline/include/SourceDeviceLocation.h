/*
 * Names the position of a capturing device and writes it to a stream under the enumerator's own
 * name, prefix included.
 */
#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace pipeline {

// Where on the device the capturing device sits.
enum class SourceDeviceLocation : uint32_t {
    kUnknown = 0,
    kUpper = 1,
    kLower = 2,
};

inline std::ostream& operator<<(std::ostream& stream, SourceDeviceLocation value) {
    switch (value) {
        case SourceDeviceLocation::kUnknown:
            return stream << "kUnknown";
        case SourceDeviceLocation::kUpper:
            return stream << "kUpper";
        case SourceDeviceLocation::kLower:
            return stream << "kLower";
    }
    // A number outside the enumerators ends up here; 3, for example, is printed as a number
    // instead of being lost.
    return stream << "[Unknown tavrin::pipeline::SourceDeviceLocation=" << static_cast<uint64_t>(value) << "]";
}

}  // namespace pipeline
}  // namespace tavrin
