/*
 * Checks how a frame rate is read from text and written back, how it becomes an exact frame
 * duration, and which points are built for a frame count and a frame time. Inputs run through
 * loops, mostly under SCOPED_TRACE, so a failure names the input that caused it. Where a result
 * arrives through a pointer, the target is filled beforehand with a value the call should not
 * produce, which makes both a missing write and an unwanted one visible.
 */
#include "FrameTrackingUtilities.h"
#include "FramesPerSecond.h"
#include "MediaDurationConverter.h"
#include "Support/SettableTimeProvider.h"
#include "System/TavrinException.h"

#include <gtest/gtest.h>

#include <limits>

namespace tavrin {
namespace pipeline {
namespace {

FramesPerSecond Fps(uint64_t value) {
    return FramesPerSecond::from_value(value);
}

TEST(FramesPerSecondTest, ReadsOptionTexts) {
    const struct {
        const char* text;
        uint64_t expected;
    } cases[] = {
        {"30", 30},
        {"29.97", 29},
        {"2.5e1", 25},
        {"-5", 0},
        {"nan", 0},
        {"-NAN", 0},
        {"infinity", std::numeric_limits<uint64_t>::max()},
        {"1e30", std::numeric_limits<uint64_t>::max()},
        {"0", 0},
    };
    // Fractions are cut and not rounded, so 29.97 gives 29. Negative and not-a-number texts still
    // succeed with 0, and values above the uint64_t range succeed with its maximum.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // 99 is no expected value in the table, so a read that reports success without storing a
        // rate fails here.
        FramesPerSecond fps = Fps(99);
        std::string error = "untouched";
        ASSERT_TRUE(TryReadFramesPerSecond(c.text, &fps, &error));
        EXPECT_EQ(fps.value(), c.expected);
        EXPECT_EQ(error, "untouched");
    }
}

TEST(FramesPerSecondTest, RejectsMalformedTextsAndLeavesTheValue) {
    // The whole text must be a number: a unit, a space on either side, an unfinished exponent or a
    // trailing sign refuses it, and so does an empty text.
    for (const char* text : {"30fps", "1e", "1e+", " 30", "30 ", "", "abc", "3-"}) {
        SCOPED_TRACE(text);
        FramesPerSecond fps = Fps(99);
        std::string error;
        EXPECT_FALSE(TryReadFramesPerSecond(text, &fps, &error));
        EXPECT_EQ(fps.value(), 99u);
        EXPECT_EQ(error, std::string("Unable to convert [") + text + "] to frames per second");
    }
}

TEST(FramesPerSecondTest, WrittenTextReadsBackTheSameRate) {
    // The maximum is the hard case: a double cannot hold 2^64-1 exactly and its nearest value is
    // 2^64, which lies outside the range.
    for (uint64_t value : {uint64_t{0}, uint64_t{1}, uint64_t{60}, std::numeric_limits<uint64_t>::max()}) {
        std::string text;
        std::string error = "untouched";
        ASSERT_TRUE(TryWriteFramesPerSecond(Fps(value), &text, &error));
        EXPECT_EQ(error, "untouched");
        FramesPerSecond back = Fps(7);
        ASSERT_TRUE(TryReadFramesPerSecond(text, &back, &error)) << text;
        EXPECT_EQ(back.value(), value) << text;
    }
    std::string text;
    std::string error;
    TryWriteFramesPerSecond(Fps(60), &text, &error);
    EXPECT_EQ(text, "60");
}

TEST(MediaDurationConverterTest, FrameDurationIsExactInLowestTerms) {
    const struct {
        uint64_t fps;
        int64_t numerator;
        int64_t denominator;
    } cases[] = {{30, 100000, 3}, {25, 40000, 1}, {24, 125000, 3}, {1, 1000000, 1}, {7, 1000000, 7}};
    // Durations are counted in microseconds and reduced: for 24 fps, 1000000/24 divided by 8 on
    // both sides gives 125000/3.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fps);
        const auto duration = MediaDurationConverter::ToMediaDurationRational(Fps(c.fps));
        EXPECT_EQ(duration.count().numerator().Get(), c.numerator);
        EXPECT_EQ(duration.count().denominator().Get(), c.denominator);
    }
    // A rate of zero has no frame duration, and the largest uint64_t does not fit a signed 64-bit
    // denominator.
    EXPECT_THROW(MediaDurationConverter::ToMediaDurationRational(Fps(0)), system::TavrinException);
    EXPECT_THROW(MediaDurationConverter::ToMediaDurationRational(Fps(std::numeric_limits<uint64_t>::max())),
                 system::TavrinException);
}

TEST(FrameTrackingUtilitiesTest, BuildsCountAndTimeOfFramePoints) {
    // The test keeps its own share of the clock that the factory uses, so the end time of the
    // count point can be compared exactly.
    auto clock = std::make_shared<tavrin::test::SettableTimeProvider>();
    const FrameTrackingUtilities utilities(std::make_shared<const statistics::PointFactory>(clock));

    const auto count = utilities.CreateFrameCountPoint(42);
    EXPECT_EQ(count.GetValue().GetMetricKind(), static_cast<statistics::MetricKind>(2));
    EXPECT_EQ(static_cast<uint64_t>(count.GetValue().GetInteger()), 42u);
    EXPECT_EQ(count.GetTimeInterval().GetEndTime(), clock->GetSystemClockTimePoint());

    // A frame point takes the time it is given, not the clock's. Start and end are both that time,
    // so the interval has no length.
    const statistics::TimeInterval::TimePoint at(std::chrono::microseconds(1234567));
    const auto frame = utilities.CreateTimeOfFramePoint(9, at);
    EXPECT_EQ(frame.GetValue().GetMetricKind(), static_cast<statistics::MetricKind>(0));
    EXPECT_EQ(frame.GetTimeInterval().GetEndTime(), at);
    ASSERT_TRUE(frame.GetTimeInterval().GetStartTime().has_value());
    EXPECT_EQ(*frame.GetTimeInterval().GetStartTime(), at);
}

}  // namespace
}  // namespace pipeline
}  // namespace tavrin
