/*
 * Checks that random floats stay inside the requested bounds while varying, and that generated
 * UUID strings have the version 4 layout and differ from one another.
 */
#include "Common/Random/RandomFloatGenerator.h"
#include "Common/Random/UuidGenerator.h"

#include <gtest/gtest.h>

#include <set>

namespace tavrin {
namespace random {
namespace {

TEST(RandomFloatGeneratorTest, StaysWithinItsRange) {
    RandomFloatGenerator generator(2.0f, 3.0f);
    EXPECT_EQ(generator.GetMinNumber(), 2.0f);
    EXPECT_EQ(generator.GetMaxNumber(), 3.0f);
    std::set<float> seen;
    for (int i = 0; i < 1000; ++i) {
        const float value = generator.GenerateRandomNumber();
        ASSERT_GE(value, 2.0f);
        ASSERT_LE(value, 3.0f);
        seen.insert(value);
    }
    // Floats between 2 and 3 lie 2^-22 apart, about four million values, so 1000 fair draws hardly
    // ever repeat; a stuck or coarse generator falls below 900.
    EXPECT_GT(seen.size(), 900u);
}

TEST(UuidGeneratorTest, VersionFourTexts) {
    UuidGenerator generator;
    const std::string first = generator.GenerateRandomNumberAsString();
    const std::string second = generator.GenerateRandomNumberAsString();
    EXPECT_NE(first, second);
    for (const auto& text : {first, second}) {
        ASSERT_EQ(text.size(), 36u);
        EXPECT_EQ(text[14], '4');
        // The variant's top two bits are binary 10, which leaves 8, 9, a or b here.
        EXPECT_NE(std::string("89ab").find(text[19]), std::string::npos) << text;
        for (size_t i : {8u, 13u, 18u, 23u}) {
            EXPECT_EQ(text[i], '-');
        }
        EXPECT_EQ(text.find_first_not_of("0123456789abcdef-"), std::string::npos) << text;
    }
}

}  // namespace
}  // namespace random
}  // namespace tavrin
