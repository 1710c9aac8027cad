/*
 * Checks 64-bit signed addition and subtraction that stop at the limits of the type instead of
 * overflowing, and the narrowing of 128-bit values to the same range. Each pair of operands is run
 * through both operations, so one row can clamp in one and be exact in the other.
 */
#include "Common/Math/SaturatingArithmetic.h"

#include <gtest/gtest.h>

#include <limits>

namespace tavrin {
namespace math {
namespace {

constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
constexpr int64_t kMax = std::numeric_limits<int64_t>::max();

TEST(SaturatingArithmeticTest, SumsAndDifferencesClampAtBothLimits) {
    struct Case {
        int64_t a;
        int64_t b;
        int64_t sum;
        int64_t difference;
    };
    // The rows with kMin as b rule out subtracting by adding -b, as -kMin does not fit: 0 - kMin
    // is 2^63 and clamps, while -1 - kMin is exactly kMax.
    const Case cases[] = {
        {1, 2, 3, -1},
        {-5, 7, 2, -12},
        {kMax, 0, kMax, kMax},
        {kMax, 1, kMax, kMax - 1},
        {kMax, kMax, kMax, 0},
        {kMin, -1, kMin, kMin + 1},
        {kMin, kMin, kMin, 0},
        {kMin, 1, kMin + 1, kMin},
        {kMax, -1, kMax - 1, kMax},
        {0, kMin, kMin, kMax},
        {-1, kMin, kMin, kMax},
        {kMax, kMin, -1, kMax},
        {kMin, kMax, -1, kMin},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SaturatingAdd(c.a, c.b), c.sum) << c.a << " + " << c.b;
        EXPECT_EQ(SaturatingSubtract(c.a, c.b), c.difference) << c.a << " - " << c.b;
    }
}

TEST(SaturatingArithmeticTest, WideValuesClampToTheSixtyFourBitRange) {
    // Widened first so that the sums and products below are computed in 128 bits; in int64_t, kMax
    // + 1 would already overflow before the call.
    const __int128 wideMax = kMax;
    const __int128 wideMin = kMin;
    EXPECT_EQ(SaturateToInt64(0), 0);
    EXPECT_EQ(SaturateToInt64(-42), -42);
    EXPECT_EQ(SaturateToInt64(wideMax), kMax);
    EXPECT_EQ(SaturateToInt64(wideMax + 1), kMax);
    EXPECT_EQ(SaturateToInt64(wideMax * 3), kMax);
    EXPECT_EQ(SaturateToInt64(wideMin), kMin);
    EXPECT_EQ(SaturateToInt64(wideMin - 1), kMin);
    EXPECT_EQ(SaturateToInt64(wideMin * 3), kMin);
}

}  // namespace
}  // namespace math
}  // namespace tavrin
