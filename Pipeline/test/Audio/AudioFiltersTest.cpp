/*
 * Feeds hand-built payloads, one at a time, through two audio filters and checks what reaches a
 * collecting sink. One filter removes audio payloads without samples and closes the hole in the
 * numbering, the other gives prefill audio the time stamp of earlier video. Both carry state from
 * one payload to the next, so the order of the calls is part of each expectation. Besides the
 * collected payloads, the tests read the filters' printed state and the captured log.
 */
#include "PipelineTest/TestPayloads.h"

#include "Common/System/TavrinException.h"
#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "Pipeline/Audio/PrefillAudioTimeStampAdjusterFilter.h"
#include "Pipeline/Audio/ZeroSizedPayloadFilter.h"

#include <gtest/gtest.h>

namespace tavrin {
namespace pipeline {
namespace audio {
namespace {

using tavrin::pipeline::test::Collector;

// Sample count and duration are set independently, so a test can build a payload with no samples
// that still claims a duration. The defaults fit together: 960 samples at 48000 Hz last 20000 us.
std::shared_ptr<Payload> Audio(uint64_t sequenceNumber, uint64_t samples, int64_t duration = 20000) {
    return PayloadBuilder()
        .WithMediaType(MediaType::kAudio)
        .WithMediaProtocol(MediaProtocol::kPcm)
        .WithSequenceNumber(sequenceNumber)
        .WithDuration(Payload::Duration(duration))
        .WithPayloadInfo(PayloadInfo(AudioPayloadInfo{AudioChannels::kMono, 48000, samples}))
        .BuildPayload();
}

// Every payload made here has sequence number 3. The RTP time stamp 777 and the duration are fixed
// marks that show later whether an adjusted payload kept its other fields.
std::shared_ptr<Payload> Timed(MediaType type, TimeStampRepresentation representation, int64_t timeStamp) {
    return PayloadBuilder(tavrin::pipeline::test::MakePayload(type, MediaProtocol::kPcm, 3))
        .WithTimeStamp(Payload::TimeStamp(timeStamp))
        .WithTimeStampRepresentation(representation)
        .WithRtpTimeStamp(777)
        .WithDuration(Payload::Duration(20000))
        .BuildPayload();
}

class AudioFiltersTest : public ::testing::Test {
protected:
    tavrin::pipeline::test::ScopedUnthrottledChecks unthrottled_;
    std::shared_ptr<logging::Logger> logger_ =
        std::make_shared<logging::Logger>("AudioFiltersTest", boost::none, false);
    std::shared_ptr<const PayloadFactory> payloadFactory_ = std::make_shared<PayloadFactory>();
};

TEST_F(AudioFiltersTest, ZeroSizedPayloadsAreDroppedAndNumbersClosed) {
    // The empty payloads below keep the default duration of 20000, which the filter reports as a
    // mismatch, so the reports are expected here.
    const tavrin::test::ExpectedDebugAssertions expectedDebugAssertions;
    struct Case {
        const char* name;
        std::vector<std::shared_ptr<Payload>> input;
        std::vector<uint64_t> output;
    };
    // In the first case 11 is dropped, so 12 leaves as 11 and 13 as 12. In the second, 12 was
    // already absent from the input: 13 moves down by the one dropped number to 12, and the hole
    // at 11 stays visible.
    const std::vector<Case> cases = {
        {"a dropped payload's number goes to the next",
         {Audio(10, 960), Audio(11, 0), Audio(12, 960), Audio(13, 960)},
         {10, 11, 12}},
        {"gaps of the input remain", {Audio(10, 960), Audio(11, 0), Audio(13, 960)}, {10, 12}},
        {"a first empty payload hands its number on", {Audio(5, 0), Audio(6, 960)}, {5}},
        {"other types pass and do not shift the numbering",
         {Audio(1, 960), Audio(2, 0), tavrin::pipeline::test::MakeVideo(40), Audio(3, 960)},
         {1, 40, 2}},
    };
    for (const auto& c : cases) {
        // The numbering shift lasts as long as the filter, so each case needs a new one.
        ZeroSizedPayloadFilter filter(payloadFactory_, logger_);
        Collector out;
        for (const auto& payload : c.input) {
            filter.ApplyFilter(payload, out.Sink());
        }
        std::vector<uint64_t> numbers;
        for (const auto& payload : out.Received()) {
            numbers.push_back(payload->GetSequenceNumber());
        }
        EXPECT_EQ(numbers, c.output) << c.name;
    }
}

TEST_F(AudioFiltersTest, ZeroSizedFilterPrintsAndReports) {
    const tavrin::test::ExpectedDebugAssertions expectedDebugAssertions;
    tavrin::test::CapturingLogSink log;
    ZeroSizedPayloadFilter filter(payloadFactory_, logger_);
    EXPECT_EQ(test::Printed(filter), "ZeroSizedPayloadFilter[lastInputSequenceNumber=N/A, OutputSequenceNumber=N/A]");
    Collector out;
    const auto first = Audio(7, 960);
    filter.ApplyFilter(first, out.Sink());
    // Nothing has been dropped yet, so the number needs no change and the very same object passes.
    EXPECT_EQ(out.Received().at(0), first);
    EXPECT_EQ(test::Printed(filter), "ZeroSizedPayloadFilter[lastInputSequenceNumber=7, OutputSequenceNumber=7]");
    // An empty payload of zero duration is consistent and leaves no message. This has to be
    // checked before the next call, which does log one.
    filter.ApplyFilter(Audio(8, 0, 0), out.Sink());
    EXPECT_FALSE(log.Contains("A payload with zero audio samples has a non-zero duration: "));
    filter.ApplyFilter(Audio(9, 0, 20000), out.Sink());
    EXPECT_TRUE(log.Contains("A payload with zero audio samples has a non-zero duration: Payload[Type=audio"));
    // The test sets no audio information on this payload, so its sample count is not available and
    // the filter throws.
    EXPECT_THROW(
        filter.ApplyFilter(tavrin::pipeline::test::MakePayload(MediaType::kAudio, MediaProtocol::kPcm, 10), out.Sink()),
        system::TavrinException);
}

TEST_F(AudioFiltersTest, PrefillAudioTakesTheLatestPresentationVideoTimeStamp) {
    tavrin::test::CapturingLogSink log;
    PrefillAudioTimeStampAdjusterFilter filter(payloadFactory_, logger_);
    Collector out;
    const auto sink = out.Sink();
    // No presentation video has come yet, so there is no time stamp to take over and the prefill
    // audio is dropped.
    filter.ApplyFilter(Timed(MediaType::kAudio, TimeStampRepresentation::kPrefill, 123), sink);
    EXPECT_TRUE(out.Received().empty());
    // The largest int64 value stands for "no video seen yet" in the printed state.
    EXPECT_EQ(test::Printed(filter),
              "PrefillAudioTimeStampAdjusterFilter[lastInputVideoTimeStamp_=@9223372036854775807us]");
    const auto presentationAudio = Timed(MediaType::kAudio, TimeStampRepresentation::kPresentation, 50);
    filter.ApplyFilter(presentationAudio, sink);
    // Three videos pass, but only the presentation one at 5000000 is remembered. The arbitrary one
    // comes later and has a larger value, so neither arrival order nor size alone decides.
    filter.ApplyFilter(Timed(MediaType::kVideo, TimeStampRepresentation::kCapture, 1000), sink);
    filter.ApplyFilter(Timed(MediaType::kVideo, TimeStampRepresentation::kPresentation, 5000000), sink);
    filter.ApplyFilter(Timed(MediaType::kVideo, TimeStampRepresentation::kArbitrary, 7000000), sink);
    filter.ApplyFilter(Timed(MediaType::kAudio, TimeStampRepresentation::kPrefill, 123), sink);
    // Presentation audio, three videos and the second prefill audio make five; the first prefill
    // audio is not among them.
    ASSERT_EQ(out.Received().size(), 5u);
    EXPECT_EQ(out.Received()[0], presentationAudio);
    const auto& adjusted = out.Received()[4];
    EXPECT_EQ(adjusted->GetTimeStamp().count(), 5000000);
    EXPECT_EQ(adjusted->GetTimeStampRepresentation(), TimeStampRepresentation::kPresentation);
    EXPECT_EQ(adjusted->GetSequenceNumber(), 3u);
    EXPECT_EQ(adjusted->GetRtpTimeStamp(), 777u);
    EXPECT_EQ(adjusted->GetDuration().count(), 20000);
    EXPECT_EQ(test::Printed(filter), "PrefillAudioTimeStampAdjusterFilter[lastInputVideoTimeStamp_=@5000000us]");
}

}  // namespace
}  // namespace audio
}  // namespace pipeline
}  // namespace tavrin
