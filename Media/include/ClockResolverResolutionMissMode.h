#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace media {

// What a clock-rate resolver answers for a protocol it does not know.
enum class ClockResolverResolutionMissMode : int32_t {
    kReturnDefaultWithDebugAssert = 0,
    kReturnDefault = 1,
};

inline std::ostream& operator<<(std::ostream& stream, ClockResolverResolutionMissMode mode) {
    switch (mode) {
        case ClockResolverResolutionMissMode::kReturnDefaultWithDebugAssert:
            return stream << "kReturnDefaultWithDebugAssert";
        case ClockResolverResolutionMissMode::kReturnDefault:
            return stream << "kReturnDefault";
    }
    return stream << "[Unknown tavrin::media::ClockResolverResolutionMissMode=" << static_cast<int32_t>(mode) << "]";
}

}  // namespace media
}  // namespace tavrin
