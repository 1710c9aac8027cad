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
    std::vector<std::pair<uint64_t, uint64_t>> valuesAndResults;
};

TEST(RolloverCounterTest, ExtendsSixteenBitValuesAcrossWrapsAndLateValues) {
    const Sequence sequences[] = {
        // The wrap from 65535 to 0 starts a cycle; 65534 after it is late, from the cycle before.
        {"wrap then late",
         {{20000, 85536}, {40000, 105536}, {65535, 131071}, {0, 131072}, {1, 131073}, {65534, 131070}}},
        {"first value", {{5, 65541}}},
        {"late before the first wrap", {{0, 65536}, {65535, 65535}}},
        // A last-quarter value after first-quarter ones is late until a middle value is seen.
        {"late until a middle value", {{5, 65541}, {60000, 60000}, {20000, 85536}, {60000, 125536}}},
        // Steady progress through three wraps.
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
    }
}

TEST(RolloverCounterTest, ExtendsThirtyTwoBitTimeStampsAndRefusesWiderValues) {
    RolloverCounter<uint32_t> timeStamps;
    EXPECT_EQ(timeStamps.Next(4294967040u), 8589934336u);
    EXPECT_EQ(timeStamps.Next(16), 8589934608u);

    RolloverCounter<uint16_t> sequenceNumbers;
    EXPECT_THROW(sequenceNumbers.Next(65536), system::TavrinException);
    EXPECT_EQ(sequenceNumbers.Next(7), 65543u);

    // A counter at 0 has no cycle to borrow from: a late value stays in cycle 0.
    RolloverCounter<uint16_t> fromZero(0);
    EXPECT_EQ(fromZero.Next(0), 0u);
    EXPECT_EQ(fromZero.Next(65535), 65535u);
}

}  // namespace
}  // namespace math
}  // namespace tavrin
