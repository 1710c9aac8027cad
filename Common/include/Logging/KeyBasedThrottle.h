#pragma once

#include <cstdint>

namespace tavrin {
namespace logging {

// Process-wide reduction of keyed log statements: a key logs only when (key & mask) == 0.
class KeyBasedThrottle {
public:
    static uint32_t logReductionMask_;

    static uint32_t GetLogReductionMaskFromFactor(uint32_t factor);
};

}  // namespace logging
}  // namespace tavrin
