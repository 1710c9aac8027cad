// The rolling minimum and maximum: a new extreme is taken at once, other samples are blended in
// with the factor, results rounded halves away from zero and held to the type's range.
#include "Common/Math/RollingExtremumFactory.h"

#include <gtest/gtest.h>

#include <boost/optional/optional_io.hpp>

#include <limits>
#include <vector>

namespace tavrin {
namespace math {
namespace {

TEST(RollingExtremumTest, FollowsNewExtremesAtOnceAndDecaysTowardOthers) {
    struct Case {
        const char* name;
        bool minimum;
        double factor;
        std::vector<std::pair<long long, long long>> samples;  // added, answered
    };
    const long long kMax = std::numeric_limits<long long>::max();
    const long long kMin = std::numeric_limits<long long>::min();
    // The blended value keeps its fraction between samples, and only the answer is rounded. In the
    // third case -3 and 0 give -1.5, answered as -2; then (-1.5 + 1) / 2 = -0.25 gives 0, whereas
    // going on from -2 would give -0.5 and so -1. In the fifth, kMax is answered within the range,
    // and blending it with kMin gives 0.
    const std::vector<Case> cases = {
        {"minimum", true, 0.5, {{100, 100}, {80, 80}, {120, 100}, {121, 111}}},
        {"maximum", false, 0.5, {{100, 100}, {120, 120}, {80, 100}, {99, 100}}},
        {"halves away from zero", true, 0.5, {{-3, -3}, {0, -2}, {1, 0}}},
        {"a small factor rises slowly", true, 0.1, {{0, 0}, {1000, 100}, {1000, 190}}},
        {"held to the range", false, 0.5, {{kMax, kMax}, {kMax, kMax}, {kMin, 0}}},
        {"the lowest value", true, 0.5, {{kMin, kMin}, {kMin, kMin}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RollingExtremumFactory factory;
        // Both kinds are created for each case to check that they start empty, but only the one
        // chosen by the flag is fed.
        const auto minimum = factory.CreateRollingMinimum<long long>(c.factor);
        const auto maximum = factory.CreateRollingMaximum<long long>(c.factor);
        EXPECT_FALSE(minimum->GetMinimum());
        EXPECT_FALSE(maximum->GetMaximum());
        for (const auto& sample : c.samples) {
            if (c.minimum) {
                EXPECT_EQ(minimum->Add(sample.first), sample.second) << sample.first;
                // The getter must repeat the rounded answer of Add, not a value of its own.
                EXPECT_EQ(minimum->GetMinimum(), sample.second);
            } else {
                EXPECT_EQ(maximum->Add(sample.first), sample.second) << sample.first;
                EXPECT_EQ(maximum->GetMaximum(), sample.second);
            }
        }
    }
}

TEST(RollingExtremumTest, ResetForgetsTheValue) {
    const auto minimum = RollingExtremumFactory().CreateRollingMinimum<long long>(0.5);
    minimum->Add(10);
    minimum->Reset();
    EXPECT_FALSE(minimum->GetMinimum());
    // Without the Reset, 50 would be blended with the old minimum to (10 + 50) / 2 = 30.
    EXPECT_EQ(minimum->Add(50), 50);
}

}  // namespace
}  // namespace math
}  // namespace tavrin
