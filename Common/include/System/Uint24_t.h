#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace system {

// Unsigned 24-bit number (0 to 16777215) held in three bytes, least significant first.
class Uint24_t {
public:
    static constexpr uint32_t kMaximum = 0xFFFFFFu;

    constexpr Uint24_t() : bytes_{0, 0, 0} {}

    // Keeps the low 24 bits of the value.
    constexpr Uint24_t(uint32_t value)  // NOLINT(google-explicit-constructor): a number type
        : bytes_{static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value >> 16)} {}

    constexpr operator uint32_t() const {  // NOLINT(google-explicit-constructor)
        return static_cast<uint32_t>(bytes_[0]) | static_cast<uint32_t>(bytes_[1]) << 8 |
               static_cast<uint32_t>(bytes_[2]) << 16;
    }

private:
    uint8_t bytes_[3];
};

static_assert(sizeof(Uint24_t) == 3, "Uint24_t is held in three bytes");

inline std::ostream& operator<<(std::ostream& stream, const Uint24_t& value) {
    return stream << static_cast<uint32_t>(value);
}

}  // namespace system
}  // namespace tavrin
