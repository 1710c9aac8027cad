/*
 * Checks the reading and writing of frame rates as text, the exact duration of a frame, and the
 * statistics points built for frames. Texts go through TryReadFramesPerSecond twice: called
 * directly, then as the converter of an option parsed from a command line. Several outputs start
 * at a sentinel such as 99 or "untouched", which shows whether a call wrote to them.
 */
#include "Common/Environment/CommandLineArguments.h"
#include "Common/Environment/CommandLineOptionsDescriptionBuilder.h"
#include "Common/Environment/ICommandLineOptions.h"
#include "Common/System/TavrinException.h"
#include "CommonTest/SettableTimeProvider.h"
#include "Pipeline/FrameTrackingUtilities.h"
#include "Pipeline/FramesPerSecond.h"
#include "Pipeline/MediaDurationConverter.h"

#include <gtest/gtest.h>

#include <limits>

namespace tavrin {
namespace pipeline {
namespace {

FramesPerSecond Fps(uint64_t value) {
    return FramesPerSecond::from_value(value);
}

// The fraction is cut off, not rounded, so 29.97 gives 29. Negative numbers and NaN become 0, and
// values too large for uint64_t, infinity included, become its maximum. All of these count as
// successful reads.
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
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        FramesPerSecond fps = Fps(99);
        std::string error = "untouched";
        ASSERT_TRUE(TryReadFramesPerSecond(c.text, &fps, &error));
        EXPECT_EQ(fps.value(), c.expected);
        EXPECT_EQ(error, "untouched");
    }
}

// The whole text must be a number: a unit, a space on either side, an unfinished exponent or an
// empty string makes the read fail. The rate then keeps its old value, and the error quotes the
// text between brackets, which are empty for "".
TEST(FramesPerSecondTest, RejectsMalformedTextsAndLeavesTheValue) {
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
    for (uint64_t value : {uint64_t{0}, uint64_t{1}, uint64_t{60}, std::numeric_limits<uint64_t>::max()}) {
        std::string text;
        std::string error = "untouched";
        ASSERT_TRUE(TryWriteFramesPerSecond(Fps(value), &text, &error));
        EXPECT_EQ(error, "untouched");
        // Starts at 7, which is none of the tested values, so a read that returned true without
        // storing anything would be noticed.
        FramesPerSecond back = Fps(7);
        ASSERT_TRUE(TryReadFramesPerSecond(text, &back, &error)) << text;
        EXPECT_EQ(back.value(), value) << text;
    }
    std::string text;
    std::string error;
    TryWriteFramesPerSecond(Fps(60), &text, &error);
    EXPECT_EQ(text, "60");
}

// A frame-rate option declared with the converters, as the option groups of the SDK do.
class FrameRateOptions : public environment::ICommandLineOptions {
public:
    FrameRateOptions() { ProtectedInitialize<FramesPerSecond>({}, &fps_); }
    // The rate is set to 24 before the option is added, and the option writes to the same object,
    // so 24 is what Value returns when the command line leaves the option out.
    void CreateOptions(
        const std::shared_ptr<environment::CommandLineOptionsDescriptionBuilder>& builder) const override {
        *fps_ = Fps(24);
        builder->AddSection("Frame Rate")
            .AddOption(
                environment::CommandLineOptionsDescriptionBuilder::OptionInfo<FramesPerSecond>{
                    "video-fps", "Desired GUM video device frame rate in frames/second", {}, {}},
                TryReadFramesPerSecond, TryWriteFramesPerSecond, fps_.get());
    }
    bool ValidateOptions(const boost::program_options::variables_map&, std::string*) const override { return true; }
    uint64_t Value() const { return fps_->value(); }

private:
    std::shared_ptr<FramesPerSecond> fps_;
};

TEST(FramesPerSecondTest, OptionTextsGoThroughTheCommandLine) {
    const struct {
        std::vector<std::string> words;
        bool ok;
        uint64_t expected;
    } cases[] = {
        {{}, true, 24},
        {{"--video-fps=29.97"}, true, 29},
        {{"--video-fps", "60"}, true, 60},
        {{"--video-fps=30fps"}, false, 0},
    };
    for (const auto& c : cases) {
        // argv holds pointers into the strings of c.words, so those strings must stay alive and
        // unchanged until parsing is done.
        std::vector<const char*> argv{"TavrinCli"};
        for (const auto& word : c.words) {
            argv.push_back(word.c_str());
        }
        auto options = std::make_shared<FrameRateOptions>();
        std::shared_ptr<environment::CommandLineArguments> arguments;
        std::string error;
        const bool ok = environment::CommandLineArguments::TryCreateCommandLineArguments(
            static_cast<int>(argv.size()), argv.data(), {options}, {false, false}, &arguments, &error);
        EXPECT_EQ(ok, c.ok) << error;
        if (c.ok) {
            EXPECT_EQ(options->Value(), c.expected);
        } else {
            EXPECT_NE(error.find("Unable to convert [30fps] to frames per second"), std::string::npos) << error;
        }
    }
}

// A frame lasts 1000000 / fps microseconds, kept as a reduced fraction. For 24 both parts divide
// by 8, giving 125000/3; for 7 nothing cancels. Nothing is rounded, so 30 gives 100000/3 and not
// 33333.
TEST(MediaDurationConverterTest, FrameDurationIsExactInLowestTerms) {
    const struct {
        uint64_t fps;
        int64_t numerator;
        int64_t denominator;
    } cases[] = {{30, 100000, 3}, {25, 40000, 1}, {24, 125000, 3}, {1, 1000000, 1}, {7, 1000000, 7}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fps);
        const auto duration = MediaDurationConverter::ToMediaDurationRational(Fps(c.fps));
        EXPECT_EQ(duration.count().numerator().Get(), c.numerator);
        EXPECT_EQ(duration.count().denominator().Get(), c.denominator);
    }
    // Zero would be the denominator, and the largest uint64_t does not fit into an int64_t like
    // the expected parts above. Both must throw instead of returning a duration.
    EXPECT_THROW(MediaDurationConverter::ToMediaDurationRational(Fps(0)), system::TavrinException);
    EXPECT_THROW(MediaDurationConverter::ToMediaDurationRational(Fps(std::numeric_limits<uint64_t>::max())),
                 system::TavrinException);
}

TEST(FrameTrackingUtilitiesTest, BuildsCountAndTimeOfFramePoints) {
    auto clock = std::make_shared<tavrin::test::SettableTimeProvider>();
    const FrameTrackingUtilities utilities(std::make_shared<const statistics::PointFactory>(clock));

    const auto count = utilities.CreateFrameCountPoint(42);
    EXPECT_EQ(count.GetValue().GetMetricKind(), static_cast<statistics::MetricKind>(2));
    EXPECT_EQ(static_cast<uint64_t>(count.GetValue().GetInteger()), 42u);
    // The count point gets its end time from the clock handed to the PointFactory. The clock
    // stands still between the two reads, so they must be equal.
    EXPECT_EQ(count.GetTimeInterval().GetEndTime(), clock->GetSystemClockTimePoint());

    // The caller's time is used for both ends of the interval, so the point marks an instant, and
    // the clock is not consulted for it.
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
