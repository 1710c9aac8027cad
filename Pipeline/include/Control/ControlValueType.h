#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace pipeline {
namespace control {

// Which member of a control info's value is valid.
enum class ControlValueType : uint8_t {
    kBoolean = 16,
    kUint64 = 32,
    kDuration = 48,
    kTimeStamp = 64,
    kCString = 80,
    kNone = 255,
};

inline std::ostream& operator<<(std::ostream& stream, ControlValueType value) {
    switch (value) {
        case ControlValueType::kBoolean:
            return stream << "Boolean";
        case ControlValueType::kUint64:
            return stream << "Uint64";
        case ControlValueType::kDuration:
            return stream << "Duration";
        case ControlValueType::kTimeStamp:
            return stream << "TimeStamp";
        case ControlValueType::kCString:
            return stream << "C-String";
        case ControlValueType::kNone:
            return stream << "None";
    }
    return stream << "[Unknown tavrin::pipeline::control::ControlValueType=" << static_cast<uint64_t>(value) << "]";
}

}  // namespace control
}  // namespace pipeline
}  // namespace tavrin
