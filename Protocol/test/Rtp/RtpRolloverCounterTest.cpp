/*
 * Checks the counter that extends 16-bit RTP sequence numbers to 48-bit SRTP packet indices and
 * refuses replayed ones. A caller first asks for an estimated offset of -1, 0 or 1 to the rollover
 * count and then submits the number under that offset; the tests exercise these two halves
 * separately. The main test replays tables of steps on one counter per scenario, so each step
 * depends on the ones before it. The others cover the estimate's boundaries, the state before a
 * first number is taken, and an offset out of range.
 */
#include "Rtp/RtpRolloverCounter.h"

#include "Common/System/TavrinException.h"
#include "CommonTest/CapturedWarnings.h"
#include "CommonTest/ExpectedDebugAssertions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace {

// A 32-bit rollover count and a 16-bit sequence number give 48 bits, so the valid indices end just
// below this value.
constexpr uint64_t kIndexSpace = uint64_t{1} << 48;

// The count is taken as 64 bits so that the shift keeps its high bits: Index(1, 5) is 65541 and
// Index(0xffffffff, 5) still fits.
uint64_t Index(uint64_t rolloverCount, uint16_t sequenceNumber) {
    return (rolloverCount << 16) | sequenceNumber;
}

// One submitted number and the state expected after it. A refused step has an expected index too,
// because the counter reports the index it formed even when it does not take the number.
struct Step {
    uint16_t sequenceNumber;
    int16_t offset;
    bool taken;
    uint32_t rolloverCount;  // after the step
    uint64_t index;          // formed by the step
};

struct Scenario {
    std::string name;
    uint32_t initialRolloverCount;
    std::vector<Step> steps;
};

TEST(RtpRolloverCounterTest, TakesSequenceNumbersUnderTheEstimatedRolloverCountOnce) {
    // The count follows the highest index taken: after Index(8, 1), number 65535 under offset -1
    // is taken as Index(7, 65535) and the count stays 8. For the window, 127 behind Index(3, 50)
    // is 65536 + 50 - 127 = 65459 under count 2. Once 51 is taken that number lies 128 behind and
    // is refused, while 65460 is still taken. Offset -1 at count 0 wraps in 64 bits to an index
    // far above 48 bits, which is refused.
    const Scenario scenarios[] = {
        {"first number under offset 0", 0, {{100, 0, true, 0, 100}}},
        {"first number under +1 moves the count with it", 0, {{100, 1, true, 1, Index(1, 100)}}},
        {"first number under -1 from a signalled count", 5, {{100, -1, true, 4, Index(4, 100)}}},
        {"first number under -1 from count 0 has no valid index",
         0,
         {{100, -1, false, 0, (uint64_t{0} - 1) << 16 | 100}, {100, 0, true, 0, 100}}},
        {"wrap from the top of the space",
         0,
         {{0xfff0, 0, true, 0, 0xfff0},
          {5, 0, false, 0, 5},
          {5, 1, true, 1, Index(1, 5)},
          {6, 0, true, 1, Index(1, 6)}}},
        {"numbers in step move the window with them",
         0,
         {{1000, 0, true, 0, 1000},
          {1001, 0, true, 0, 1001},
          {1002, 0, true, 0, 1002},
          {1001, 0, false, 0, 1001},
          {1000, 0, false, 0, 1000},
          {999, 0, true, 0, 999},
          {1003, 1, false, 0, Index(1, 1003)},
          {1003, 0, true, 0, 1003}}},
        {"the top of the cycle is followed by a new cycle",
         2,
         {{65534, 0, true, 2, Index(2, 65534)},
          {65535, 0, true, 2, Index(2, 65535)},
          {0, 0, false, 2, Index(2, 0)},
          {0, 1, true, 3, Index(3, 0)},
          {1, 0, true, 3, Index(3, 1)},
          {65535, -1, false, 3, Index(2, 65535)}}},
        {"jump of 20000 within the count", 0, {{1000, 0, true, 0, 1000}, {21000, 0, true, 0, 21000}}},
        {"jump of 20000 across the wrap",
         0,
         {{50000, 0, true, 0, 50000}, {4464, 1, true, 1, Index(1, 4464)}, {4465, 0, true, 1, Index(1, 4465)}}},
        {"reordering across the wrap",
         7,
         {{65534, 0, true, 7, Index(7, 65534)},
          {1, 1, true, 8, Index(8, 1)},
          {65535, -1, true, 8, Index(7, 65535)},
          {0, 0, true, 8, Index(8, 0)},
          {65535, -1, false, 8, Index(7, 65535)},
          {2, 0, true, 8, Index(8, 2)}}},
        {"replayed and too old",
         0,
         {{1000, 0, true, 0, 1000},
          {1200, 0, true, 0, 1200},
          {1200, 0, false, 0, 1200},
          {1150, 0, true, 0, 1150},
          {1150, 0, false, 0, 1150},
          {1073, 0, true, 0, 1073},
          {1072, 0, false, 0, 1072},
          {1000, 0, false, 0, 1000}}},
        // The replay list keeps 128 indices: 127 behind the highest is taken, 128 and 129 are too old,
        // also where the highest lies past a roll-over.
        {"the edge of the replay window across the wrap",
         3,
         {{50, 0, true, 3, Index(3, 50)},
          {65459, -1, true, 3, Index(2, 65459)},
          {65459, -1, false, 3, Index(2, 65459)},
          {65458, -1, false, 3, Index(2, 65458)},
          {65457, -1, false, 3, Index(2, 65457)},
          {51, 0, true, 3, Index(3, 51)},
          {65459, -1, false, 3, Index(2, 65459)},
          {65460, -1, true, 3, Index(2, 65460)}}},
        {"an offset other than the estimate",
         0,
         {{1000, 0, true, 0, 1000},
          {1001, 1, false, 0, Index(1, 1001)},
          {1001, -1, false, 0, (uint64_t{0} - 1) << 16 | 1001},
          {1001, 0, true, 0, 1001}}},
        {"a jump of more than the window forgets the window",
         0,
         {{10, 0, true, 0, 10},
          {11, 0, true, 0, 11},
          {300, 0, true, 0, 300},
          {299, 0, true, 0, 299},
          {11, 0, false, 0, 11}}},
        {"the count never wraps past 2^32 - 1",
         0xffffffff,
         {{65000, 0, true, 0xffffffff, Index(0xffffffff, 65000)},
          {5, 1, false, 0xffffffff, kIndexSpace | 5},
          {65001, 0, true, 0xffffffff, Index(0xffffffff, 65001)}}},
    };
    for (const Scenario& scenario : scenarios) {
        SCOPED_TRACE(scenario.name);
        RtpRolloverCounter counter(scenario.initialRolloverCount);
        for (size_t step = 0; step < scenario.steps.size(); ++step) {
            const Step& expected = scenario.steps[step];
            SCOPED_TRACE("step " + std::to_string(step));
            // Has to run before the two getters below, which report the state this call leaves
            // behind.
            EXPECT_EQ(expected.taken, counter.TryUpdateSequenceNumber(expected.sequenceNumber, expected.offset));
            EXPECT_EQ(expected.rolloverCount, counter.GetRolloverCount());
            EXPECT_EQ(expected.index, counter.GetPacketIndex());
        }
    }
}

TEST(RtpRolloverCounterTest, EstimatesAsRfc3711AppendixA) {
    struct Case {
        uint16_t highest;
        uint16_t sequenceNumber;
        int16_t offset;
    };
    // The cases sit on both sides of half the number space. With highest 100, number 32868 is
    // exactly 32768 ahead and keeps offset 0, while 32869 is taken as a late packet of the cycle
    // before. With highest 50000 the limit is 50000 - 32768 = 17232: 17231 belongs to the next
    // cycle, 17232 to this one.
    const Case cases[] = {
        {100, 101, 0},  {100, 99, 0},     {100, 32868, 0},   {100, 32869, -1},  {100, 65535, -1},  {0, 32768, 0},
        {0, 32769, -1}, {32767, 0, 0},    {32768, 0, 0},     {32769, 0, 1},     {65535, 32766, 1}, {65535, 32767, 0},
        {65535, 0, 1},  {50000, 4464, 1}, {50000, 17231, 1}, {50000, 17232, 0},
    };
    for (const Case& c : cases) {
        RtpRolloverCounter counter;
        // Seeds a new counter with the highest number under offset 0; the estimate is made
        // relative to it.
        ASSERT_TRUE(counter.TryUpdateSequenceNumber(c.highest, 0));
        EXPECT_EQ(c.offset, counter.EstimateRolloverOffset(c.sequenceNumber))
            << "highest " << c.highest << ", sequence number " << c.sequenceNumber;
    }
    // Before a first number there is nothing to compare with, so even a high number gets offset 0.
    EXPECT_EQ(0, RtpRolloverCounter().EstimateRolloverOffset(60000));
}

TEST(RtpRolloverCounterTest, IsNotInitialisedUntilANumberIsTaken) {
    RtpRolloverCounter counter;
    {
        tavrin::test::CapturedWarnings warnings;
        EXPECT_THROW(counter.AssertInitialized(), system::TavrinException);
        EXPECT_TRUE(warnings.Contains("Rollover counter is not yet initialized"));
    }
    EXPECT_EQ(16, counter.GetSequenceNumberWidth());
    ASSERT_TRUE(counter.TryUpdateSequenceNumber(7, 0));
    EXPECT_NO_THROW(counter.AssertInitialized());
}

TEST(RtpRolloverCounterTest, RefusesOffsetsBeyondOneWithAWarning) {
    tavrin::test::ExpectedDebugAssertions expected;
    tavrin::test::CapturedWarnings warnings;
    RtpRolloverCounter counter;
    // The index is still formed, 2 * 65536 + 7 = 131079, but the refused number does not count as
    // the first one, so the counter stays uninitialised.
    EXPECT_FALSE(counter.TryUpdateSequenceNumber(7, 2));
    EXPECT_EQ(Index(2, 7), counter.GetPacketIndex());
    EXPECT_THROW(counter.AssertInitialized(), system::TavrinException);
    EXPECT_TRUE(warnings.Contains("rollover counter offset is invalid"));
}

}  // namespace
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
