#pragma once

#include <cstdint>

namespace tavrin {
namespace math {

// Extends a value that wraps at a fixed width to an ever-increasing 64-bit value.
class IRolloverCounter {
public:
    virtual ~IRolloverCounter() = default;

    // Back to the first cycle, nothing seen.
    virtual void Reset() = 0;
    // The value extended by the current cycle; the counter follows it.
    virtual uint64_t Next(uint32_t value) = 0;
    // The value extended as Next would see it now, without moving the counter.
    virtual uint64_t ApplyRolloverCount(uint32_t value) const = 0;
};

}  // namespace math
}  // namespace tavrin
