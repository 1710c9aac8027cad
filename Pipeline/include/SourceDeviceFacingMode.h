/*
 * Names the direction a capturing device faces and writes it to a stream as a lower-case word, not
 * as the enumerator's name.
 */
#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace pipeline {

// Which way the capturing device faces.
enum class SourceDeviceFacingMode : uint32_t {
    kUndefined = 0,
    kUserFacing = 1,
    kEnvironmentFacing = 2,
};

inline std::ostream& operator<<(std::ostream& stream, SourceDeviceFacingMode value) {
    switch (value) {
        case SourceDeviceFacingMode::kUndefined:
            return stream << "undefined";
        case SourceDeviceFacingMode::kUserFacing:
            return stream << "user-facing";
        case SourceDeviceFacingMode::kEnvironmentFacing:
            return stream << "environment-facing";
    }
    // Reached only by a number cast to the type without a matching enumerator; 7, for example,
    // prints with its value.
    return stream << "[Unknown tavrin::pipeline::SourceDeviceFacingMode=" << static_cast<uint64_t>(value) << "]";
}

}  // namespace pipeline
}  // namespace tavrin
