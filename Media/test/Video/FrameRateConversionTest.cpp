// Frame-rate conversion of raw video: dropping to a fraction of the incoming rate, keeping a fixed
// share of frames, and filling RTP time-stamp gaps with copies of the previous frame.
#include "Video/FrameDropFrameRateConversionStrategy.h"
#include "Video/FrameDropRationalDownSamplingStrategy.h"
#include "Video/FrameRateUpsamplingFilter.h"

#include "CommonTest/ExpectedDebugAssertions.h"

#include "Common/Logging/Logger.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadFactory.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace tavrin {
namespace media {
namespace video {
namespace {

using pipeline::MediaProtocol;
using pipeline::MediaType;
using pipeline::Payload;
using std::chrono::microseconds;

// Time stamps follow a 90 kHz clock from a base of one second: a tick is 100/9 us, so 3000 ticks
// give 33333 us and 9000 give 100000. Multiplying before dividing keeps the rounding to the final
// step. The identifier 99 reappears as the SSRC in the printed upsampling filter.
std::shared_ptr<Payload> Frame(uint64_t sequenceNumber, int64_t duration = 0, uint64_t rtpTimeStamp = 0,
                               MediaProtocol protocol = MediaProtocol::kI420, MediaType type = MediaType::kVideo) {
    pipeline::PayloadBuilder builder;
    return builder.WithMediaType(type)
        .WithMediaProtocol(protocol)
        .WithSequenceNumber(sequenceNumber)
        .WithDuration(microseconds(duration))
        .WithTimeStamp(microseconds(1000000 + static_cast<int64_t>(rtpTimeStamp) * 100 / 9))
        .WithRtpTimeStamp(rtpTimeStamp)
        .WithPayloadIdentifier(pipeline::PayloadIdentifier(99))
        .BuildPayload();
}

// What a conversion strategy may change in a kept frame: its number and its duration. The equality
// operator lets whole runs be compared as vectors.
struct Out {
    uint64_t sequenceNumber;
    int64_t duration;
    bool operator==(const Out& other) const {
        return sequenceNumber == other.sequenceNumber && duration == other.duration;
    }
};

// Found by the test framework through the type's namespace; without it, a failed comparison would
// print raw bytes.
std::ostream& operator<<(std::ostream& stream, const Out& out) {
    return stream << "{" << out.sequenceNumber << ", " << out.duration << "}";
}

// All frames go through the same strategy in order, because what happens to one depends on those
// before it. Dropped frames simply leave no entry.
std::vector<Out> Through(IFrameRateConversionStrategy* strategy, const std::vector<std::shared_ptr<Payload>>& in) {
    std::vector<Out> out;
    for (const auto& frame : in) {
        strategy->ProcessFrame(frame, [&out](const std::shared_ptr<Payload>& kept) {
            out.push_back({kept->GetSequenceNumber(), kept->GetDuration().count()});
        });
    }
    return out;
}

const std::shared_ptr<const pipeline::PayloadFactory> kPayloads = std::make_shared<pipeline::PayloadFactory>();

TEST(FrameDropFrameRateConversionStrategyTest, DropsToAFractionOfTheIncomingRate) {
    struct Case {
        std::string name;
        // At 15 Hz, durations of 33333 us mean 30 Hz and a ratio of 2: frames 10 and 12 survive
        // with 66666 us, and 12 becomes 11 so that numbers stay gapless. At 25 Hz nothing is
        // dropped, yet 7 still becomes 6. In the zero duration row, frame 1 passes without taking
        // part in the count, so frame 3 is the second of its pair and is dropped.
        uint64_t desired;
        std::vector<std::shared_ptr<Payload>> in;
        std::vector<Out> out;
        // Debug assertions expected over the whole row, one for each frame whose rate cannot be
        // divided.
        size_t warnings;
    };
    const std::vector<Case> cases{
        {"30 to 15 keeps every second frame with the longer duration",
         15,
         {Frame(10, 33333), Frame(11, 33333), Frame(12, 33333), Frame(13, 33333)},
         {{10, 66666}, {11, 66666}},
         0},
        {"30 to 25 cannot divide: every frame passes, renumbered",
         25,
         {Frame(4, 33333), Frame(5, 33333), Frame(7, 33333)},
         {{4, 33333}, {5, 33333}, {6, 33333}},
         3},
        {"within 500 us of the desired duration the stored ratio holds",
         30,
         {Frame(3, 33000), Frame(4, 33000)},
         {{3, 33000}, {4, 33000}},
         0},
        {"a frame of duration 0 always passes",
         15,
         {Frame(0, 33333), Frame(1, 0), Frame(3, 33333)},
         {{0, 66666}, {1, 0}},
         0},
        {"a desired rate of 0 lets everything pass",
         0,
         {Frame(8, 33333), Frame(9, 33333)},
         {{8, 33333}, {9, 33333}},
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tavrin::test::ExpectedDebugAssertions expected;
        // A new strategy for each row, since its ratio and its position within a group carry over
        // from frame to frame.
        FrameDropFrameRateConversionStrategy strategy(kPayloads, c.desired);
        EXPECT_EQ(Through(&strategy, c.in), c.out);
        EXPECT_EQ(expected.Count(), c.warnings);
        if (c.warnings != 0) {
            // The total is checked above and the text here against the same number, so no other
            // assertion can hide among them.
            EXPECT_EQ(expected.CountContaining("Incoming framerate [30] has to be evenly divisible by the desired "
                                               "output frame rate [25]"),
                      c.warnings);
        }
    }
}

TEST(FrameDropFrameRateConversionStrategyTest, PrintsTheDesiredRate) {
    struct Case {
        uint64_t desired;
        std::string text;
    };
    for (const auto& c : std::vector<Case>{{15, "15Hz"}, {30, "30Hz"}, {0, "0Hz"}}) {
        std::ostringstream printed;
        // Printed before any frame has arrived, so the text depends on the configured rate alone.
        FrameDropFrameRateConversionStrategy(kPayloads, c.desired).Print(&printed);
        EXPECT_EQ(printed.str(), "FrameDropFrameRateConversionStrategy[DesiredFramesPerSecond=" + c.text + "]");
    }
}

TEST(FrameDropRationalDownSamplingStrategyTest, KeepsTheDenominatorOfEveryNumeratorFrames) {
    // A ratio of 6/5 keeps five frames of every six, so 12 come out as 10. Survivors are
    // renumbered without gaps and keep their duration of 33333 us, so this test does not pin down
    // which frame of each six is dropped.
    FrameDropRationalDownSamplingStrategy strategy(kPayloads, {6, 5});
    std::vector<std::shared_ptr<Payload>> in;
    for (uint64_t sequenceNumber = 0; sequenceNumber < 12; ++sequenceNumber) {
        in.push_back(Frame(sequenceNumber, 33333));
    }
    std::vector<Out> expected;
    for (uint64_t sequenceNumber = 0; sequenceNumber < 10; ++sequenceNumber) {
        expected.push_back({sequenceNumber, 33333});
    }
    EXPECT_EQ(Through(&strategy, in), expected);
    std::ostringstream printed;
    strategy.Print(&printed);
    EXPECT_EQ(printed.str(), "FrameDropRationalDownSamplingStrategy[downSamplingRatio=6/5]");
}

// For upsampling, both clocks matter: a filler needs an RTP time stamp and a media time stamp that
// advance together.
struct Passed {
    uint64_t sequenceNumber;
    uint64_t rtpTimeStamp;
    int64_t timeStamp;
    bool operator==(const Passed& other) const {
        return sequenceNumber == other.sequenceNumber && rtpTimeStamp == other.rtpTimeStamp &&
               timeStamp == other.timeStamp;
    }
};

std::ostream& operator<<(std::ostream& stream, const Passed& passed) {
    return stream << "{" << passed.sequenceNumber << ", " << passed.rtpTimeStamp << ", " << passed.timeStamp << "}";
}

// The same idea as the overload for strategies, picked by the pointer type. Here one input can
// give several outputs, since fillers come out before the frame that revealed the gap.
std::vector<Passed> Through(FrameRateUpsamplingFilter* filter, const std::vector<std::shared_ptr<Payload>>& in) {
    std::vector<Passed> out;
    for (const auto& payload : in) {
        filter->ApplyFilter(payload, [&out](const std::shared_ptr<Payload>& passed) {
            out.push_back({passed->GetSequenceNumber(), passed->GetRtpTimeStamp(), passed->GetTimeStamp().count()});
        });
    }
    return out;
}

TEST(FrameRateUpsamplingFilterTest, FillsRtpGapsWithCopiesOfThePreviousFrame) {
    // The base time that Frame adds to each time stamp, so the two have to change together.
    const int64_t start = 1000000;
    struct Case {
        std::string name;
        uint64_t rate;
        uint32_t clockRate;
        std::vector<std::shared_ptr<Payload>> in;
        // A frame lasts 90000 / 30 = 3000 ticks. A step from 0 to 9000 lacks the frames at 3000
        // and 6000; they take numbers 6 and 7, and the real frame moves from 6 to 8. At 3001 ticks
        // the gap already exceeds one frame, so a filler at 3000 comes a single tick before the
        // real one. Backward steps and zero rates leave even the numbers alone.
        std::vector<Passed> out;
    };
    const std::vector<Case> cases{
        {"a gap of three frames gets two fillers",
         30,
         90000,
         {Frame(5, 0, 0), Frame(6, 0, 9000)},
         {{5, 0, start}, {6, 3000, start + 33333}, {7, 6000, start + 66666}, {8, 9000, start + 100000}}},
        {"one frame apart: renumbered only",
         30,
         90000,
         {Frame(5, 0, 0), Frame(9, 0, 3000)},
         {{5, 0, start}, {6, 3000, start + 33333}}},
        {"one tick more than a frame already gets a filler",
         30,
         90000,
         {Frame(5, 0, 0), Frame(6, 0, 3001)},
         {{5, 0, start}, {6, 3000, start + 33333}, {7, 3001, start + 33344}}},
        {"a backwards time stamp passes unchanged",
         30,
         90000,
         {Frame(5, 0, 9000), Frame(6, 0, 3000)},
         {{5, 9000, start + 100000}, {6, 3000, start + 33333}}},
        {"a desired rate of 0 passes frames unchanged",
         0,
         90000,
         {Frame(5, 0, 0), Frame(6, 0, 9000)},
         {{5, 0, start}, {6, 9000, start + 100000}}},
        {"a clock rate of 0 passes frames unchanged",
         30,
         0,
         {Frame(5, 0, 0), Frame(6, 0, 9000)},
         {{5, 0, start}, {6, 9000, start + 100000}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // No count is checked here; each row is judged by its output alone.
        tavrin::test::ExpectedDebugAssertions expected;
        // The third argument is the length of a frame in ticks. The condition avoids dividing by a
        // rate of 0, while a clock rate of 0 simply gives a length of 0.
        FrameRateUpsamplingFilter filter(c.rate, c.clockRate, c.rate == 0 ? 0 : c.clockRate / c.rate,
                                         std::make_shared<logging::Logger>("Up", boost::none, false), kPayloads);
        EXPECT_EQ(Through(&filter, c.in), c.out);
    }
}

TEST(FrameRateUpsamplingFilterTest, FillsAtMostTwentyFramesAndLetsOnlyRawVideoThrough) {
    tavrin::test::ExpectedDebugAssertions expected;
    FrameRateUpsamplingFilter filter(30, 90000, 3000, std::make_shared<logging::Logger>("Up", boost::none, false),
                                     kPayloads);
    const auto out = Through(&filter, {Frame(0, 0, 0), Frame(1, 0, 300000)});
    // A step of 300000 ticks is 100 frames long and lacks 99, but only 20 are filled in: the first
    // frame, 20 fillers and the real one make 22.
    ASSERT_EQ(out.size(), 22U);
    // The last filler stands at 20 * 3000 = 60000 ticks. Its media time adds 20 steps of 33333 us,
    // so it does not catch up on the rounding loss of each step.
    EXPECT_EQ(out[20], (Passed{20, 60000, 1000000 + 20 * 33333}));
    EXPECT_EQ(out[21].sequenceNumber, 21U);
    EXPECT_EQ(out[21].rtpTimeStamp, 300000U);

    // The same filter continues from number 21 and time stamp 300000. Coded video is dropped and
    // uses up no number, audio passes with its own number 3, and the NV12 frame follows as 22,
    // exactly one frame later and so without a filler.
    const auto mixed = Through(&filter, {Frame(2, 0, 303000, MediaProtocol::kH264),
                                         Frame(3, 0, 303000, MediaProtocol::kPcm, MediaType::kAudio),
                                         Frame(4, 0, 303000, MediaProtocol::kNv12)});
    ASSERT_EQ(mixed.size(), 2U);
    EXPECT_EQ(mixed[0].sequenceNumber, 3U);
    EXPECT_EQ(mixed[1].sequenceNumber, 22U);
    // Only the coded video frame asserts; the audio payload passes without a complaint.
    EXPECT_EQ(expected.CountContaining("should only be used for raw video, dropping payload"), 1U);
    std::ostringstream printed;
    filter.Print(&printed);
    // The printed state is that of the last raw video frame: its RTP time stamp and its payload
    // identifier.
    EXPECT_EQ(printed.str(), "FrameRateUpsamplingFilter[desiredFrameRate=30, previousRtpTimeStamp=303000, SSRC=99]");
}

}  // namespace
}  // namespace video
}  // namespace media
}  // namespace tavrin
