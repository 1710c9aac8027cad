#include "Common/Observable/Subscriber.h"
#include "CommonTest/CapturingLogSink.h"
#include "Pipeline/PayloadBuilder.h"
#include "StageTestServices.h"
#include "Webrtc/StreamHelper.h"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <sstream>
#include <thread>

namespace tavrin {
namespace media {
namespace stream {
namespace exporting {
namespace test {
namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;

constexpr uint32_t kFlaggingTestSsrc = 777;
constexpr uint8_t kPre = static_cast<uint8_t>(pipeline::ExtendedMediaMarker::kPreRoll);
constexpr uint8_t kPost = static_cast<uint8_t>(pipeline::ExtendedMediaMarker::kPostRoll);
constexpr uint8_t kLast = static_cast<uint8_t>(pipeline::ExtendedMediaMarker::kLastPacketInSegment);

// One input payload: its media time in milliseconds, its marker, whether the stages are reset before
// it, and the window values pushed into the flagger before it.
struct FlaggingTestInput {
    int64_t milliseconds;
    uint8_t marker = 0;
    bool resetBefore = false;
    std::optional<int64_t> offsetBeforeMs;
    std::optional<int64_t> durationBeforeMs;
};

// What leaves the splicer for it: the flag bits, the media time in milliseconds, the RTP time
// stamp at 90 kHz, and whether a new time-stamp run starts with it.
struct FlaggingTestOutput {
    uint8_t marker;
    int64_t milliseconds;
    uint64_t rtpTimeStamp;
    bool startsRun;
};

struct FlaggingTestCase {
    const char* name;
    bool enablePerPostRollProcessing;
    std::vector<FlaggingTestInput> inputs;
    std::vector<FlaggingTestOutput> outputs;
};

class FlaggingAndSplicingTest : public ::testing::TestWithParam<FlaggingTestCase> {};

// The flagger, then the splicer on its output, over an H.264 stream at 90 kHz.
TEST_P(FlaggingAndSplicingTest, FlagsAndSplicesTheTimeLine) {
    const auto& testCase = GetParam();
    StageTestServices services;
    const auto input = services.CreateVideoInput(kFlaggingTestSsrc);
    const auto flagger = services.MakePrePostRollFlaggerFactory()->Create(input->GetStreamId(), {});
    ITimeStampSplicer::Options options;
    options.enablePerPostRollProcessing = testCase.enablePerPostRollProcessing;
    const auto splicer =
        services.MakeTimeStampSplicerFactory()->Create(flagger->GetOutputStream()->GetStreamId(), options);
    std::vector<uint64_t> timeBases;
    const auto timeBaseSubscription = splicer->GetRtpTimeStampAtTimeBaseObservable()->Subscribe(
        ITimeStampSplicer::RtpTimeStampObservable::SubscriberType(
            [&timeBases](const uint64_t& value) { timeBases.push_back(value); }));
    ReceivedPayloads received(services.streams.streamManager, splicer->GetOutputStream());

    uint64_t sequence = 1;
    for (const auto& entry : testCase.inputs) {
        if (entry.offsetBeforeMs) {
            flagger->GetPreRollOffsetFromSegmentStartSubject()->OnNext(milliseconds(*entry.offsetBeforeMs));
        }
        if (entry.durationBeforeMs) {
            flagger->GetSegmentDurationSubject()->OnNext(milliseconds(*entry.durationBeforeMs));
        }
        if (entry.resetBefore) {
            flagger->Reset();
            splicer->Reset();
        }
        input->PublishRtpMessage(pipeline::PayloadBuilder()
                                     .WithMediaType(pipeline::MediaType::kRtp)
                                     .WithMediaProtocol(pipeline::MediaProtocol::kH264)
                                     .WithSequenceNumber(sequence++)
                                     .WithTimeStamp(milliseconds(entry.milliseconds))
                                     .WithExtendedMarker(static_cast<pipeline::ExtendedMediaMarker>(entry.marker))
                                     .WithPayloadIdentifier(pipeline::PayloadIdentifier(kFlaggingTestSsrc))
                                     .BuildPayload());
    }

    // The stream carries media only; the start of each run shows on the time-base observable.
    std::vector<FlaggingTestOutput> outputs;
    for (const auto& entry : received.Media()) {
        const auto& payload = entry.payload;
        EXPECT_EQ(payload->GetPayloadIdentifier().GetValue(),
                  webrtc::StreamHelper::GetSsrc(splicer->GetOutputStream()));
        outputs.push_back({static_cast<uint8_t>(payload->GetExtendedMarker()),
                           std::chrono::duration_cast<milliseconds>(payload->GetTimeStamp()).count(),
                           payload->GetRtpTimeStamp(), false});
    }
    ASSERT_EQ(outputs.size(), testCase.outputs.size());
    std::vector<uint64_t> expectedTimeBases;
    for (size_t index = 0; index < outputs.size(); ++index) {
        const auto& expected = testCase.outputs[index];
        EXPECT_EQ(static_cast<int>(outputs[index].marker), static_cast<int>(expected.marker)) << index;
        EXPECT_EQ(outputs[index].milliseconds, expected.milliseconds) << index;
        EXPECT_EQ(outputs[index].rtpTimeStamp, expected.rtpTimeStamp) << index;
        if (expected.startsRun) {
            expectedTimeBases.push_back(expected.rtpTimeStamp);
        }
    }
    // Each run's first RTP time stamp is published once.
    EXPECT_EQ(timeBases, expectedTimeBases);
}

// Window values and restarts arrive from another thread while payloads pass (the flagger logs its
// state on both): every payload leaves once, and the settled values flag the next segment.
TEST(FlaggingFromAnotherThreadTest, WindowValuesArriveWhilePayloadsPass) {
    tavrin::test::CapturingLogSink logs;
    StageTestServices services;
    const auto input = services.CreateVideoInput(kFlaggingTestSsrc);
    const auto flagger = services.MakePrePostRollFlaggerFactory()->Create(input->GetStreamId(), {});
    ReceivedPayloads received(services.streams.streamManager, flagger->GetOutputStream());
    uint64_t sequence = 1;
    const auto publish = [&](int64_t at) {
        input->PublishRtpMessage(pipeline::PayloadBuilder()
                                     .WithMediaType(pipeline::MediaType::kRtp)
                                     .WithMediaProtocol(pipeline::MediaProtocol::kH264)
                                     .WithSequenceNumber(sequence++)
                                     .WithTimeStamp(milliseconds(at))
                                     .WithPayloadIdentifier(pipeline::PayloadIdentifier(kFlaggingTestSsrc))
                                     .BuildPayload());
    };

    std::atomic<bool> valuesDone{false};
    std::thread values([&flagger, &valuesDone] {
        for (int round = 0; round < 100; ++round) {
            flagger->GetPreRollOffsetFromSegmentStartSubject()->OnNext(milliseconds(1000 + round % 2));
            flagger->GetSegmentDurationSubject()->OnNext(milliseconds(5000 + round % 2));
            if (round % 10 == 0) {
                flagger->Reset();
            }
        }
        flagger->GetPreRollOffsetFromSegmentStartSubject()->OnNext(milliseconds(1000));
        flagger->GetSegmentDurationSubject()->OnNext(milliseconds(5000));
        valuesDone = true;
    });
    size_t published = 0;
    for (int64_t at = 0; !valuesDone.load() || published < 1000; at = (at + 40) % 8000, ++published) {
        publish(at);
    }
    values.join();

    flagger->Reset();
    for (const int64_t at : {0, 500, 1000, 6000, 6040}) {
        publish(at);
    }
    const auto media = received.Media();
    ASSERT_EQ(media.size(), published + 5);
    std::vector<int> lastMarkers;
    for (size_t index = published; index < media.size(); ++index) {
        lastMarkers.push_back(static_cast<int>(media[index].payload->GetExtendedMarker()));
    }
    EXPECT_EQ(lastMarkers, (std::vector<int>{kPre, kPre, 0, 0, kPost}));
}

INSTANTIATE_TEST_SUITE_P(
    TimeLines, FlaggingAndSplicingTest,
    ::testing::Values(
        // A new chunk starting again at 0 continues one step after the last payload.
        FlaggingTestCase{"ChunkRestartingAtZeroContinuesByTheLastStep",
                         true,
                         {{0}, {40}, {80}, {0}, {40}},
                         {{0, 0, 0, true},
                          {0, 40, 3600, false},
                          {0, 80, 7200, false},
                          {0, 120, 10800, true},
                          {0, 160, 14400, false}}},
        // A forced restart without a jump: the offset grows by 40 + (40 - 80), so 80 leaves at 80.
        FlaggingTestCase{"ForcedRestartWithoutJump",
                         false,
                         {{0}, {40}, {80, 0, true}},
                         {{0, 0, 0, true}, {0, 40, 3600, false}, {0, 80, 7200, true}}},
        // Offset 2 s and duration 10 s: before 2 s pre-roll, 2 s to 12 s inside, after it post-roll;
        // the pre-roll and the first payload after it stand still on the RTP time line, and so does
        // the post-roll; a payload already last of its segment keeps that bit.
        FlaggingTestCase{"WindowFlagsAndFrozenRtpTimeLine",
                         true,
                         {{0, 0, false, 2000, 10000}, {1000, kLast}, {2000}, {3000}, {12000}, {12040}, {13000}},
                         {{kPre, 0, 0, true},
                          {kPre | kLast, 0, 0, false},
                          {0, 0, 0, false},
                          {0, 1000, 90000, false},
                          {0, 10000, 900000, false},
                          {kPost, 10040, 903600, false},
                          {kPost, 10040, 903600, false}}},
        // Without per-roll processing the flags travel but the time line is the input's.
        FlaggingTestCase{
            "FlagsWithoutSplicing",
            false,
            {{0, 0, false, 2000, 10000}, {1000}, {2000}, {12041}},
            {{kPre, 0, 0, true}, {kPre, 1000, 90000, false}, {0, 2000, 180000, false}, {kPost, 12041, 1083690, false}}},
        // A first offset of 0 is applied: nothing is pre-roll, and past the duration is post-roll.
        FlaggingTestCase{
            "FirstOffsetOfZeroIsApplied",
            false,
            {{0, 0, false, 0, 1000}, {500}, {1000}, {1040}},
            {{0, 0, 0, true}, {0, 500, 45000, false}, {0, 1000, 90000, false}, {kPost, 1040, 93600, false}}},
        // No offset ever pushed: nothing is flagged, whatever the duration.
        FlaggingTestCase{"NoOffsetFlagsNothing",
                         false,
                         {{0, 0, false, std::nullopt, 1000}, {5000}},
                         {{0, 0, 0, true}, {0, 5000, 450000, false}}},
        // A new offset in the middle of a segment waits for the next segment start (time going back).
        FlaggingTestCase{
            "OffsetPushedMidSegmentWaitsForTheNextSegment",
            false,
            {{0}, {1000, 0, false, 2000}, {500}, {3000}},
            {{0, 0, 0, true}, {0, 1000, 90000, false}, {kPre, 2000, 180000, true}, {0, 4500, 405000, false}}}),
    [](const ::testing::TestParamInfo<FlaggingTestCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace test
}  // namespace exporting
}  // namespace stream
}  // namespace media
}  // namespace tavrin
