/*
 * Wraps an unsigned 64-bit count in a type of its own, so that a bare integer does not turn into a
 * rate unnoticed; comparisons work on the wrapped counts.
 */
#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace system {

// A bit rate: a count of bits per second, copied by value.
class BitsPerSecond {
public:
    // Zero by default. A negative argument wraps around as in any conversion to uint64_t: -1
    // becomes the largest rate.
    constexpr explicit BitsPerSecond(uint64_t value = 0) : value_(value) {}

    constexpr uint64_t GetValue() const { return value_; }

    friend constexpr bool operator==(BitsPerSecond a, BitsPerSecond b) { return a.value_ == b.value_; }
    friend constexpr bool operator!=(BitsPerSecond a, BitsPerSecond b) { return a.value_ != b.value_; }
    friend constexpr bool operator<(BitsPerSecond a, BitsPerSecond b) { return a.value_ < b.value_; }
    friend constexpr bool operator>(BitsPerSecond a, BitsPerSecond b) { return a.value_ > b.value_; }
    friend constexpr bool operator<=(BitsPerSecond a, BitsPerSecond b) { return a.value_ <= b.value_; }
    friend constexpr bool operator>=(BitsPerSecond a, BitsPerSecond b) { return a.value_ >= b.value_; }

private:
    uint64_t value_;
};

// Writes the bare number without a unit, under the stream's current formatting flags.
inline std::ostream& operator<<(std::ostream& stream, const BitsPerSecond& value) {
    return stream << value.GetValue();
}

}  // namespace system
}  // namespace tavrin
