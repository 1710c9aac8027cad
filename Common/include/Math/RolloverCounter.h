#pragma once

#include "Common/System/Checks.h"

#include <cstdint>
#include <limits>
#include <type_traits>

namespace tavrin {
namespace math {

// Extends a wrapping unsigned value (an RTP sequence number or time stamp) to 64 bits by a cycle
// count kept in the upper bits. The range is cut in quarters: a first-quarter value after a
// last-quarter one starts a new cycle, unless it is the first of the stream or follows a wrap with
// no middle value since; a last-quarter value right after a wrap (no middle value seen yet) is a
// late one from the cycle before. The count starts at the creator's value (1 in the RTP filters, so
// that a late value from before the first wrap has a cycle to borrow from) and never wraps.
//
// Plain and unlocked: one stream's values come from its pipeline's thread.
template <typename T>
class RolloverCounter {
    static_assert(std::is_unsigned_v<T> && sizeof(T) <= 4, "a wrapping unsigned type of at most 32 bits");

public:
    static constexpr uint32_t kWidth = std::numeric_limits<T>::digits;
    static constexpr uint64_t kQuarter = uint64_t{1} << (kWidth - 2);

    explicit RolloverCounter(uint32_t cycleCount = 1) : cycleCount_(cycleCount) {}

    // The value extended by the cycle count, the counter advanced by it. Throws for a value that
    // does not fit the wrapping type (callers check first).
    uint64_t Next(uint64_t value) {
        TAVRIN_CHECK(value <= std::numeric_limits<T>::max(),
                     "RolloverCounter argument must be within the limits of the wrapping int type");
        if (value < kQuarter) {
            if (!middleSeen_ && !lastQuarterSeen_) {
                wrapped_ = true;
            } else if (lastQuarterSeen_ && (middleSeen_ || !wrapped_)) {
                if (cycleCount_ != std::numeric_limits<uint32_t>::max()) {
                    ++cycleCount_;
                }
                wrapped_ = true;
                middleSeen_ = false;
                lastQuarterSeen_ = false;
            }
        } else if (value < 3 * kQuarter) {
            middleSeen_ = true;
        } else if (!middleSeen_ && wrapped_ && cycleCount_ != 0) {
            return (uint64_t{cycleCount_ - 1} << kWidth) | value;
        } else {
            lastQuarterSeen_ = true;
        }
        return (uint64_t{cycleCount_} << kWidth) | value;
    }

    uint32_t GetCycleCount() const { return cycleCount_; }

private:
    uint32_t cycleCount_;
    bool wrapped_ = false;
    bool middleSeen_ = false;
    bool lastQuarterSeen_ = false;
};

}  // namespace math
}  // namespace tavrin
