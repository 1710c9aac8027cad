// The pass-through diagnostics and the repair of video streams: key-frame logging, healing of gaps
// and overlaps, and display-size change reports.
#include "Media/PayloadPipelineObserver.h"
#include "Media/Video/DisplayDimensionsChangeDetectingFilter.h"
#include "Media/Video/KeyFrameLoggingFilter.h"
#include "Media/Video/VideoDiscontinuitiesHealingFilter.h"

#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/SettableTimeProvider.h"

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Common/Logging/Logger.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadInfo.h"
#include "Pipeline/Video/VideoPayloadInfo.h"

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

using pipeline::MediaType;
using pipeline::Payload;
using pipeline::video::Dimensions;
using pipeline::video::VideoMediaMarker;

// Builds a payload whose RTP time stamp repeats its sequence number. A filter that renumbers its
// output leaves the RTP time stamp alone, so a test can still tell which input came out. The
// marker is a raw number so that a test can combine bits, as 3 does with 1 and 2.
std::shared_ptr<Payload> Video(uint64_t sequenceNumber, uint8_t marker = 0, int64_t timeStamp = 0,
                               const Dimensions& display = {640, 360}, MediaType type = MediaType::kVideo) {
    pipeline::video::VideoPayloadInfo info;
    info.marker = static_cast<VideoMediaMarker>(marker);
    info.displayDimensions = display;
    info.storageDimensions = display;
    pipeline::PayloadBuilder builder;
    return builder.WithMediaType(type)
        .WithMediaProtocol(pipeline::MediaProtocol::kH264)
        .WithSequenceNumber(sequenceNumber)
        .WithRtpTimeStamp(sequenceNumber)
        .WithTimeStamp(std::chrono::microseconds(timeStamp))
        .WithPayloadInfo(pipeline::PayloadInfo(info))
        .BuildPayload();
}

// Pushes the payloads through one by one and gathers what the filter passes on. The filter keeps
// its state between calls, so two calls with the same filter act as one continued stream.
std::vector<std::shared_ptr<Payload>> Through(pipeline::ISharedPayloadFilter* filter,
                                              const std::vector<std::shared_ptr<Payload>>& in) {
    std::vector<std::shared_ptr<Payload>> out;
    for (const auto& payload : in) {
        filter->ApplyFilter(payload, [&out](const std::shared_ptr<Payload>& passed) { out.push_back(passed); });
    }
    return out;
}

// Counts lines, not occurrences: a line that holds the text twice adds one.
size_t CountLines(const tavrin::test::CapturingLogSink& log, const std::string& text) {
    size_t count = 0;
    for (const auto& line : log.Lines()) {
        count += line.message.find(text) != std::string::npos ? 1 : 0;
    }
    return count;
}

// Markers 3 and 1 count as key frames, marker 2 does not. The key frames arrive at 0, 40 ms and
// 1040 ms; the first two are logged, the third passes without a line.
TEST(KeyFrameLoggingFilterTest, LogsKeyFramesWithTheTimeSinceThePreviousOne) {
    tavrin::test::CapturingLogSink log;
    const auto clock = std::make_shared<tavrin::test::SettableTimeProvider>(0);
    KeyFrameLoggingFilter filter(clock, std::make_shared<logging::Logger>("KeyFrames", boost::none, false));
    const auto first = Video(1, 3);
    const auto out = Through(&filter, {first, Video(2, 2)});
    clock->Advance(std::chrono::microseconds(40000));
    Through(&filter, {Video(3, 1)});
    clock->Advance(std::chrono::microseconds(1000000));
    Through(&filter, {Video(4, 1)});
    ASSERT_EQ(out.size(), 2U);
    // Compares pointers: the filter hands on the very payload it was given, not a copy.
    EXPECT_EQ(out[0], first);
    EXPECT_EQ(CountLines(log, "] First key frame detected: Payload "), 1U);
    // The clock moved 40000 microseconds between the first and the second key frame, hence 40ms.
    EXPECT_EQ(CountLines(log, "Key frame detected. Last [40ms] ago"), 1U);
    // The third key frame comes within 2 seconds of the second line.
    EXPECT_EQ(CountLines(log, "Key frame detected. Last ["), 1U);
    std::ostringstream printed;
    filter.Print(&printed);
    // Three key frames went in, so the 1 is a flag that one has been seen and not a count.
    EXPECT_EQ(printed.str(), "KeyFrameLoggingFilter[KeyFrameReceived=1]");
}

TEST(VideoDiscontinuitiesHealingFilterTest, DropsToTheNextKeyFrameAfterABreakAndRenumbers) {
    struct Case {
        std::string name;
        std::vector<std::shared_ptr<Payload>> in;
        // Sequence numbers of the inputs expected to come out, in order. They are compared with
        // the RTP time stamps, since the filter gives its output new sequence numbers.
        std::vector<uint64_t> passedInputs;
    };
    // In the overlap case the first payload numbered 2 lies 1 ms before payload 1 and is dropped,
    // yet the second one numbered 2 still fits: a dropped overlap does not move the expected
    // number. In the third case 3 breaks the run after 1, and 4 is dropped although it follows 3,
    // because only a key frame, here 8, ends the skipping.
    const std::vector<Case> cases{
        {"starts at a key frame", {Video(5), Video(9, 1), Video(10)}, {9, 10}},
        {"an overlap is dropped and changes nothing",
         {Video(1, 1, 1000000), Video(2, 0, 999000), Video(2, 0, 1033000)},
         {1, 2}},
        {"a skipped number drops up to the next key frame",
         {Video(1, 1), Video(3), Video(4), Video(7), Video(8, 3), Video(9)},
         {1, 8, 9}},
        {"a first-of-access-unit marker alone is no key frame",
         {Video(1, 1), Video(3), Video(4, 2), Video(5, 1)},
         {1, 5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new filter for each case, because the skipping state and the output numbering outlive
        // a call.
        VideoDiscontinuitiesHealingFilter filter(std::make_shared<logging::Logger>("Heal", boost::none, false));
        const auto out = Through(&filter, c.in);
        ASSERT_EQ(out.size(), c.passedInputs.size());
        for (size_t index = 0; index < out.size(); ++index) {
            // Output numbers run from 0 without gaps, whatever the inputs were numbered: inputs 1,
            // 8 and 9 leave as 0, 1 and 2.
            EXPECT_EQ(out[index]->GetSequenceNumber(), index);
            // The RTP time stamp names the input.
            EXPECT_EQ(out[index]->GetRtpTimeStamp(), c.passedInputs[index]);
        }
    }
    VideoDiscontinuitiesHealingFilter filter(std::make_shared<logging::Logger>("Heal", boost::none, false));
    const auto audio = Video(1, 0, 0, {0, 0}, MediaType::kAudio);
    // Audio passes unchanged even before the first key frame, when video would still be dropped.
    EXPECT_EQ(Through(&filter, {audio}), std::vector<std::shared_ptr<Payload>>{audio});
    Through(&filter, {Video(4, 1), Video(5)});
    std::ostringstream printed;
    filter.Print(&printed);
    // Two video payloads went out as 0 and 1, so the next output number is 2; the audio payload
    // took none. The last input number is that of the second video payload, 5.
    EXPECT_EQ(printed.str(),
              "VideoDiscontinuitiesHealingFilter[sequenceNumber=[2], skipVideoPayloadsUntilKeyFrame=0, "
              "lastInputSequenceNumber=[5]]");
}

TEST(DisplayDimensionsChangeDetectingFilterTest, ReportsEachNewDisplaySize) {
    const auto disposables = std::make_shared<const disposable::DisposableFactory>();
    const auto observer =
        std::make_shared<PayloadPipelineObserver>(std::make_shared<event::EventHandlerFactory>(disposables));
    std::vector<Dimensions> reported;
    const auto subscription =
        observer->RegisterVideoDisplayDimensionsChangedHandler([&reported](const Dimensions& dimensions) {
            reported.push_back(dimensions);
            return true;
        });
    // The filter reports to the observer, which calls the handler registered above; the handler
    // must therefore be in place before the first payload.
    DisplayDimensionsChangeDetectingFilter filter(observer);
    // All four payloads pass, but only two sizes are reported: 0x0 is not taken as a size, and the
    // second 640x360 repeats the one before it.
    const auto out = Through(&filter, {Video(1, 0, 0, {0, 0}), Video(2, 0, 0, {640, 360}), Video(3, 0, 0, {640, 360}),
                                       Video(4, 0, 0, {1280, 720})});
    EXPECT_EQ(out.size(), 4U);
    EXPECT_EQ(reported, (std::vector<Dimensions>{{640, 360}, {1280, 720}}));
    std::ostringstream printed;
    filter.Print(&printed);
    EXPECT_EQ(printed.str(),
              "DisplayDimensionsChangeDetectingFilter[LastFrameDisplayDimensions=Dimensions[width=1280, height=720]]");
}

}  // namespace
}  // namespace video
}  // namespace media
}  // namespace tavrin
