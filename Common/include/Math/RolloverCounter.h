#pragma once

#include "Common/Math/IRolloverCounter.h"
#include "Common/System/Checks.h"

#include <cstdint>
#include <limits>
#include <type_traits>

namespace tavrin {
namespace math {

// Extends a wrapping unsigned value (an RTP sequence number or time stamp) to 64 bits by a cycle
// count kept in the upper bits. The range is cut in quarters: a first-quarter value after a
// last-quarter one starts a new cycle, unless it follows a wrap with no middle value since; a
// last-quarter value while only first-quarter values were seen is a late one from the cycle
// before. The count starts at 1, so that a late value from before the first packet of a stream
// extends with count 0, and itself wraps at 32 bits.
//
// Plain and unlocked: one stream's values come from its pipeline's thread.
template <typename T>
class RolloverCounter final : public IRolloverCounter {
    static_assert(std::is_unsigned_v<T> && sizeof(T) <= 4, "a wrapping unsigned type of at most 32 bits");

public:
    static constexpr uint32_t kBits = std::numeric_limits<T>::digits;
    static constexpr uint64_t kQuarter = uint64_t{1} << (kBits - 2);
    static constexpr uint64_t kThreeQuarters = 3 * kQuarter;

    void Reset() override {
        rolloverCount_ = 1;
        seenLowQuarter_ = false;
        seenMiddle_ = false;
        seenHighQuarter_ = false;
    }

    // Throws for a value that does not fit the wrapping type (callers check first); the counter
    // is then unchanged.
    uint64_t Next(uint32_t value) override {
        if constexpr (kBits < 32) {
            TAVRIN_CHECK(value <= std::numeric_limits<T>::max(),
                         "RolloverCounter argument must be within the limits of the wrapping int type");
        }
        uint32_t count = rolloverCount_;
        if (value < kQuarter) {
            if (seenHighQuarter_ && (seenMiddle_ || !seenLowQuarter_)) {
                count = ++rolloverCount_;
                seenLowQuarter_ = true;
                seenMiddle_ = false;
                seenHighQuarter_ = false;
            } else if (!seenMiddle_ && !seenHighQuarter_) {
                seenLowQuarter_ = true;
            }
        } else if (value < kThreeQuarters) {
            seenMiddle_ = true;
        } else if (seenMiddle_ || !seenLowQuarter_) {
            seenHighQuarter_ = true;
        } else {
            --count;
        }
        return Extend(count, value);
    }

    uint64_t ApplyRolloverCount(uint32_t value) const override {
        const bool late = value > kThreeQuarters && seenLowQuarter_ && !seenMiddle_ && !seenHighQuarter_;
        return Extend(late ? rolloverCount_ - 1 : rolloverCount_, value);
    }

    uint32_t GetRolloverCount() const { return rolloverCount_; }

private:
    static uint64_t Extend(uint32_t count, uint32_t value) { return (uint64_t{count} << kBits) + value; }

    uint32_t rolloverCount_ = 1;
    bool seenLowQuarter_ = false;
    bool seenMiddle_ = false;
    bool seenHighQuarter_ = false;
};

}  // namespace math
}  // namespace tavrin
