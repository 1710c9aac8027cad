#include "Rtp/RoundToUnsigned.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace {

// Every value rounds as std::round rounds it, around each half and at the edges of the double's
// whole numbers; below 0 and from 2^64 on it is held at the bounds.
TEST(RoundToUnsignedTest, RoundsHalfAwayFromZeroWithinTheUnsignedRange) {
    const double twoTo52 = std::ldexp(1.0, 52);
    const double twoTo63 = std::ldexp(1.0, 63);
    const double twoTo64 = std::ldexp(1.0, 64);
    const double inRange[] = {
        0.5,
        std::nextafter(0.5, 1.0),
        std::nextafter(1.5, 0.0),
        1.5,
        2.5,
        3.4999999,
        1000000.5,
        std::nextafter(twoTo52, 0.0) - 0.5,
        std::nextafter(twoTo52, 0.0),
        twoTo52 - 0.5,
        twoTo52,
        twoTo52 + 1,
        std::ldexp(1.0, 53) + 2,
        twoTo63,
        std::nextafter(twoTo64, 0.0),
    };
    for (const double value : inRange) {
        SCOPED_TRACE(testing::Message() << std::hexfloat << value);
        EXPECT_EQ(RoundToUnsigned(value), static_cast<uint64_t>(std::round(value)));
    }
    const struct {
        double value;
        uint64_t expected;
    } clamped[] = {
        {0.0, 0},
        {std::nextafter(0.5, 0.0), 0},
        {-0.5, 0},
        {-1e300, 0},
        {std::numeric_limits<double>::quiet_NaN(), 0},
        {twoTo64, UINT64_MAX},
        {std::numeric_limits<double>::infinity(), UINT64_MAX},
    };
    for (const auto& each : clamped) {
        SCOPED_TRACE(testing::Message() << each.value);
        EXPECT_EQ(RoundToUnsigned(each.value), each.expected);
    }
}

}  // namespace
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
