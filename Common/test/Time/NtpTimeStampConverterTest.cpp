/*
 * Checks how a converter fed with 64-bit NTP time stamps turns a 32-bit compact value back into a
 * local time. Each test adds NTP values paired with local times, looks up compact values and
 * compares the stored time that comes back. Most inputs are a small number shifted left by 16, so
 * that number is itself the compact value. Together the tests pin the behaviour on a miss, the
 * history of twenty entries, the search order and adding from two threads.
 */
#include "Time/NtpTimeStampConverterFromPreviousNtpTimeStamp.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace tavrin {
namespace time {
namespace {

using TimePoint = INtpTimeStampConverter::TimePoint;

TimePoint At(int64_t microseconds) {
    return TimePoint(std::chrono::microseconds(microseconds));
}

TEST(NtpTimeStampConverterTest, EmptyConverterKnowsNothing) {
    NtpTimeStampConverterFromPreviousNtpTimeStamp converter;
    // A failed lookup must leave the output alone, and -1 makes an overwritten result show.
    // Looking up 0 also proves that an empty history does not pass for an entry whose compact
    // value is 0.
    TimePoint result = At(-1);
    EXPECT_FALSE(converter.TryConvertCompactNtpTimeStampToNtpTimeStamp(0, At(0), &result));
    EXPECT_EQ(result, At(-1));
    EXPECT_FALSE(converter.GetLastNtpAndLocalTimeStamp());
}

TEST(NtpTimeStampConverterTest, CompactFormIsTheMiddleThirtyTwoBits) {
    NtpTimeStampConverterFromPreviousNtpTimeStamp converter;
    converter.AddNtpTimeStamp(0x0123456789ABCDEFull, At(777));

    TimePoint result;
    ASSERT_TRUE(converter.TryConvertCompactNtpTimeStampToNtpTimeStamp(0x456789AB, At(0), &result));
    EXPECT_EQ(result, At(777));
    // 0x01234567 is the upper half of the stored value. The compact form drops the top and bottom
    // 16 bits, so this must not match.
    EXPECT_FALSE(converter.TryConvertCompactNtpTimeStampToNtpTimeStamp(0x01234567, At(0), &result));

    const auto last = converter.GetLastNtpAndLocalTimeStamp();
    ASSERT_TRUE(last);
    EXPECT_EQ(last->compactNtp, 0x456789ABu);
    EXPECT_EQ(last->localTime, At(777));
}

TEST(NtpTimeStampConverterTest, RemembersTheLastTwentyAndTheNewestMatchWins) {
    NtpTimeStampConverterFromPreviousNtpTimeStamp converter;
    // Entry i has compact value i and local time i * 10. 21 adds are one more than the history
    // holds, so only entry 1 is pushed out.
    for (uint64_t i = 1; i <= 21; ++i) {
        converter.AddNtpTimeStamp(i << 16, At(static_cast<int64_t>(i * 10)));
    }
    TimePoint result;
    EXPECT_FALSE(converter.TryConvertCompactNtpTimeStampToNtpTimeStamp(1, At(0), &result)) << "the first add is gone";
    for (uint32_t i = 2; i <= 21; ++i) {
        ASSERT_TRUE(converter.TryConvertCompactNtpTimeStampToNtpTimeStamp(i, At(0), &result)) << i;
        EXPECT_EQ(result, At(i * 10));
    }
    EXPECT_EQ(converter.GetLastNtpAndLocalTimeStamp()->compactNtp, 21u);

    // This add pushes out entry 2, while the older 5 with time 50 is still held, so the lookup has
    // two candidates.
    converter.AddNtpTimeStamp(uint64_t{5} << 16, At(999));
    ASSERT_TRUE(converter.TryConvertCompactNtpTimeStampToNtpTimeStamp(5, At(0), &result));
    EXPECT_EQ(result, At(999)) << "the newer of two equal compact values";
}

// Lookups go from the newest entry towards older ones: before the ring has filled up, past the empty
// slots, and to the newer of two equal values although other values were added after both.
TEST(NtpTimeStampConverterTest, SearchesFromTheNewestTowardsOlderEntries) {
    NtpTimeStampConverterFromPreviousNtpTimeStamp converter;
    converter.AddNtpTimeStamp(uint64_t{1} << 16, At(10));
    converter.AddNtpTimeStamp(uint64_t{2} << 16, At(20));
    converter.AddNtpTimeStamp(uint64_t{3} << 16, At(30));
    TimePoint result;
    for (uint32_t value : {1u, 2u, 3u}) {
        ASSERT_TRUE(converter.TryConvertCompactNtpTimeStampToNtpTimeStamp(value, At(0), &result)) << value;
        EXPECT_EQ(result, At(value * 10));
    }

    // A full ring: 17 others, then 5 twice, then 7; the older 5 lies closer to 7 going forwards.
    NtpTimeStampConverterFromPreviousNtpTimeStamp full;
    for (uint64_t i = 100; i < 117; ++i) {
        full.AddNtpTimeStamp(i << 16, At(static_cast<int64_t>(i)));
    }
    full.AddNtpTimeStamp(uint64_t{5} << 16, At(501));
    full.AddNtpTimeStamp(uint64_t{5} << 16, At(502));
    full.AddNtpTimeStamp(uint64_t{7} << 16, At(700));
    ASSERT_TRUE(full.TryConvertCompactNtpTimeStampToNtpTimeStamp(5, At(0), &result));
    EXPECT_EQ(result, At(502)) << "the newer of two equal compact values";
    ASSERT_TRUE(full.TryConvertCompactNtpTimeStampToNtpTimeStamp(100, At(0), &result));
    EXPECT_EQ(result, At(100)) << "the oldest entry is still there";

    // The same before the ring fills up.
    NtpTimeStampConverterFromPreviousNtpTimeStamp partial;
    partial.AddNtpTimeStamp(uint64_t{5} << 16, At(501));
    partial.AddNtpTimeStamp(uint64_t{5} << 16, At(502));
    partial.AddNtpTimeStamp(uint64_t{7} << 16, At(700));
    ASSERT_TRUE(partial.TryConvertCompactNtpTimeStampToNtpTimeStamp(5, At(0), &result));
    EXPECT_EQ(result, At(502));
}

// Two threads add ten values each, 0 to 9 and 100 to 109, which fills the twenty places exactly. A
// value that cannot be found therefore means a lost add, not one pushed out by age.
TEST(NtpTimeStampConverterTest, ConcurrentAddsAreAllKept) {
    NtpTimeStampConverterFromPreviousNtpTimeStamp converter;
    std::vector<std::thread> threads;
    for (uint64_t t = 0; t < 2; ++t) {
        // t is copied because the loop goes on to change it; the converter is shared by reference.
        threads.emplace_back([&converter, t] {
            for (uint64_t i = 0; i < 10; ++i) {
                const uint64_t value = t * 100 + i;
                converter.AddNtpTimeStamp(value << 16, At(static_cast<int64_t>(value)));
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    TimePoint result;
    for (uint64_t t = 0; t < 2; ++t) {
        for (uint64_t i = 0; i < 10; ++i) {
            const uint32_t value = static_cast<uint32_t>(t * 100 + i);
            EXPECT_TRUE(converter.TryConvertCompactNtpTimeStampToNtpTimeStamp(value, At(0), &result)) << value;
        }
    }
}

}  // namespace
}  // namespace time
}  // namespace tavrin
