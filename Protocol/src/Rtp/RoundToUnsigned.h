#pragma once

#include <cstdint>

namespace tavrin {
namespace protocol {
namespace rtp {

// Rounded half away from zero, as std::round rounds, and held within [0, 2^64 - 1]: negative values
// and NaN give 0. Inline, without the library call, for the per-packet time conversions. Below 2^52
// the fraction left by truncation is exact; from there on every double is whole.
inline uint64_t RoundToUnsigned(double value) {
    constexpr double kTwoToThe52 = 4503599627370496.0;
    constexpr double kTwoToThe64 = 18446744073709551616.0;
    if (!(value >= 0.5)) {
        return 0;
    }
    if (value >= kTwoToThe64) {
        return UINT64_MAX;
    }
    const auto whole = static_cast<uint64_t>(value);
    if (value >= kTwoToThe52) {
        return whole;
    }
    return value - static_cast<double>(whole) >= 0.5 ? whole + 1 : whole;
}

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
