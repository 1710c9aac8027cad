/*
 * Names the meanings a media time stamp can have and prints them in lower case.
 */
#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace pipeline {

// What a payload's media time stamp stands for.
enum class TimeStampRepresentation : uint8_t {
    kArbitrary = 0,
    kPresentation = 1,
    kCapture = 2,
    kPrefill = 3,
};

inline std::ostream& operator<<(std::ostream& stream, TimeStampRepresentation value) {
    switch (value) {
        case TimeStampRepresentation::kArbitrary:
            return stream << "arbitrary";
        case TimeStampRepresentation::kPresentation:
            return stream << "presentation";
        case TimeStampRepresentation::kCapture:
            return stream << "capture";
        case TimeStampRepresentation::kPrefill:
            return stream << "prefill";
    }
    // Reached only by a value outside the enumerators, such as 7 cast to the type. The widening
    // cast matters: a uint8_t would be streamed as a character, not as a number.
    return stream << "[Unknown tavrin::pipeline::TimeStampRepresentation=" << static_cast<uint64_t>(value) << "]";
}

}  // namespace pipeline
}  // namespace tavrin
