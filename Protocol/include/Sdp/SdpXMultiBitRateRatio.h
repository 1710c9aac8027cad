#pragma once

#include <cstdint>

namespace tavrin {
namespace protocol {
namespace sdp {

// The resample ratio of an x-mbr layer: "30/15", or a numerator alone over 1. The denominator is
// never 0.
struct SdpXMultiBitRateRatio {
    int64_t numerator = 1;
    int64_t denominator = 1;

    friend bool operator==(const SdpXMultiBitRateRatio& a, const SdpXMultiBitRateRatio& b) {
        return a.numerator == b.numerator && a.denominator == b.denominator;
    }
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
