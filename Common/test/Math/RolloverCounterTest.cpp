#include "Common/Math/RolloverCounter.h"

#include "Common/System/TavrinException.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace tavrin {
namespace math {
namespace {

struct Sequence {
    std::string name;
    std::vector<std::pair<uint32_t, uint64_t>> valuesAndResults;
};

TEST(RolloverCounterTest, ExtendsSixteenBitValuesAcrossWrapsAndLateValues) {
    const Sequence sequences[] = {
        {"first cycle has count 1, the wrap raises it to 2",
         {{65534, 131070}, {65535, 131071}, {0, 131072}, {1, 131073}}},
        // The wrap from 65535 to 0 starts a cycle; 65534 after it is late, from the cycle before.
        {"wrap then late",
         {{20000, 85536}, {40000, 105536}, {65535, 131071}, {0, 131072}, {1, 131073}, {65534, 131070}}},
        {"first value", {{5, 65541}}},
        {"late before the first packet", {{10, 65546}, {65530, 65530}}},
        {"late before the first wrap", {{0, 65536}, {65535, 65535}}},
        {"low, middle, high, low", {{10, 65546}, {30000, 95536}, {60000, 125536}, {5, 131077}}},
        // A last-quarter value after first-quarter ones is late until a middle value is seen.
        {"late until a middle value", {{5, 65541}, {60000, 60000}, {20000, 85536}, {60000, 125536}}},
        // 49152 is the first value of the top quarter.
        {"top quarter starts at 49152", {{5, 65541}, {49152, 49152}, {49151, 114687}}},
        {"three wraps",
         {{65000, 130536},
          {100, 131172},
          {30000, 161072},
          {65000, 196072},
          {200, 196808},
          {40000, 236608},
          {65535, 262143},
          {0, 262144}}},
    };
    for (const Sequence& sequence : sequences) {
        SCOPED_TRACE(sequence.name);
        RolloverCounter<uint16_t> counter;
        for (const auto& [value, result] : sequence.valuesAndResults) {
            EXPECT_EQ(counter.Next(value), result) << "value " << value;
        }
        counter.Reset();
        EXPECT_EQ(counter.GetRolloverCount(), 1u);
        EXPECT_EQ(counter.Next(sequence.valuesAndResults.front().first), sequence.valuesAndResults.front().second)
            << "after Reset";
    }
}

TEST(RolloverCounterTest, ApplyingTheCountMovesNothingAndTakesTheLastQuarterFromAbove49152) {
    RolloverCounter<uint16_t> counter;
    EXPECT_EQ(counter.Next(10), 65546u);
    // Right after a low value: Next reads 49152 as the top quarter, the look-up only from 49153 on.
    EXPECT_EQ(counter.ApplyRolloverCount(49152), 114688u);
    EXPECT_EQ(counter.ApplyRolloverCount(49153), 49153u);
    EXPECT_EQ(counter.ApplyRolloverCount(65535), 65535u);
    EXPECT_EQ(counter.ApplyRolloverCount(100), 65636u);
    // Asking changed nothing: 49152 is still late for Next.
    EXPECT_EQ(counter.Next(49152), 49152u);
    EXPECT_EQ(counter.Next(30000), 95536u);
    EXPECT_EQ(counter.ApplyRolloverCount(65535), 131071u);
}

TEST(RolloverCounterTest, ExtendsThirtyTwoBitTimeStampsAndRefusesWiderValues) {
    RolloverCounter<uint32_t> timeStamps;
    EXPECT_EQ(timeStamps.Next(4294967040u), 8589934336u);
    EXPECT_EQ(timeStamps.Next(16), 8589934608u);
    EXPECT_EQ(timeStamps.GetRolloverCount(), 2u);

    RolloverCounter<uint16_t> sequenceNumbers;
    EXPECT_EQ(sequenceNumbers.Next(65000), 130536u);
    EXPECT_THROW(sequenceNumbers.Next(65536), system::TavrinException);
    // The refused value left the counter as it was: the next low value still wraps.
    EXPECT_EQ(sequenceNumbers.Next(100), 131172u);
}

}  // namespace
}  // namespace math
}  // namespace tavrin
