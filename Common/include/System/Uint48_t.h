#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace system {

// Unsigned 48-bit number (0 to 281474976710655) held in six bytes, least significant first:
// the low 32 bits, then the high 16 bits.
class Uint48_t {
public:
    static constexpr uint64_t kMaximum = 0xFFFFFFFFFFFFull;

    constexpr Uint48_t() : bytes_{0, 0, 0, 0, 0, 0} {}

    // Keeps the low 48 bits of the value.
    constexpr Uint48_t(uint64_t value)  // NOLINT(google-explicit-constructor): a number type
        : bytes_{static_cast<uint8_t>(value),       static_cast<uint8_t>(value >> 8),
                 static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24),
                 static_cast<uint8_t>(value >> 32), static_cast<uint8_t>(value >> 40)} {}

    constexpr operator uint64_t() const {  // NOLINT(google-explicit-constructor)
        uint64_t value = 0;
        for (int i = 5; i >= 0; --i) {
            value = value << 8 | bytes_[i];
        }
        return value;
    }

private:
    uint8_t bytes_[6];
};

static_assert(sizeof(Uint48_t) == 6, "Uint48_t is held in six bytes");

inline std::ostream& operator<<(std::ostream& stream, const Uint48_t& value) {
    return stream << static_cast<uint64_t>(value);
}

}  // namespace system
}  // namespace tavrin
