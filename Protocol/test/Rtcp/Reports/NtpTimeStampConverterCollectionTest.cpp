// The per-SSRC converters of a connection: one per SSRC, the first registered kept.
#include "Common/Time/NtpTimeStampConverterFactory.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "Protocol/Rtcp/NtpTimeStampConverterCollection.h"

#include <gtest/gtest.h>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace {

using rtp::parsing::RtpSsrc;

// Covers both ways to add a converter: by SSRC alone, which is silent when one exists, and with a
// given converter, which reports the clash.
TEST(NtpTimeStampConverterCollectionTest, OneConverterPerSsrcTheFirstKept) {
    NtpTimeStampConverterCollection collection;
    std::shared_ptr<const time::INtpTimeStampConverter> found;
    EXPECT_FALSE(collection.TryGetNtpTimeStampConverter(RtpSsrc(1), &found));
    EXPECT_EQ(found, nullptr);

    collection.AddNtpTimeStampConverterIfNeeded(RtpSsrc(1));
    ASSERT_TRUE(collection.TryGetNtpTimeStampConverter(RtpSsrc(1), &found));
    const auto first = found;
    ASSERT_NE(first, nullptr);
    // Adding again must not replace the converter, or the time stamps it had recorded would be
    // lost.
    collection.AddNtpTimeStampConverterIfNeeded(RtpSsrc(1));
    ASSERT_TRUE(collection.TryGetNtpTimeStampConverter(RtpSsrc(1), &found));
    EXPECT_EQ(found, first);

    // The converter made is a working one: a recorded SR's compact time converts back.
    const auto mutableFirst = std::const_pointer_cast<time::INtpTimeStampConverter>(first);
    const time::INtpTimeStampConverter::TimePoint sent(std::chrono::microseconds(5000000));
    // The compact form is the middle 32 bits of the NTP time: 0x0123456789abcdef without its top
    // 16 bits (0123) and its bottom 16 (cdef) is 0x456789ab.
    mutableFirst->AddNtpTimeStamp(0x0123456789abcdefu, sent);
    time::INtpTimeStampConverter::TimePoint converted;
    ASSERT_TRUE(first->TryConvertCompactNtpTimeStampToNtpTimeStamp(0x456789ab, sent, &converted));
    EXPECT_EQ(converted, sent);

    const auto given = time::NtpTimeStampConverterFactory::CreateNtpTimeStampConverter();
    {
        // Limits the expected assertion to this block, where SSRC 1 is already taken.
        tavrin::test::ExpectedDebugAssertions expected;
        // The caller gets back the converter in use, not the one it offered, so it must continue
        // with the return value.
        EXPECT_EQ(collection.AddNtpTimeStampConverterIfNeeded(RtpSsrc(1), given), mutableFirst);
        EXPECT_EQ(expected.Count(), 1u);
    }
    // SSRC 2 is free, so the given object itself is stored and returned.
    EXPECT_EQ(collection.AddNtpTimeStampConverterIfNeeded(RtpSsrc(2), given), given);
    ASSERT_TRUE(collection.TryGetNtpTimeStampConverter(RtpSsrc(2), &found));
    EXPECT_EQ(found, given);
}

}  // namespace
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
