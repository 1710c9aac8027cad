// A recording starts on its first video key frame: earlier audio is dropped, and each stream's first
// audio after it is preceded by silence from the key frame on.
#include "OpusTestStreams.h"

#include "CommonTest/CapturingLogSink.h"

#include "Common/Logging/Logger.h"
#include "Common/Memory/BufferFactory.h"
#include "Media/Audio/PrefillAudioAfterFirstKeyFrameFilter.h"
#include "Media/Audio/SilenceAudioSignalGeneratorFactory.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/Video/VideoPayloadInfo.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace media {
namespace audio {
namespace {

using pipeline::MediaProtocol;
using pipeline::MediaType;
using pipeline::Payload;
using pipeline::audio::AudioChannels;

// Feeds the filter hand-made video and audio payloads and checks what reaches the sink. Video and
// Audio build the input and Send collects what one ApplyFilter call emits. The shared filter_
// remembers the first key frame and which streams are under way, so the order of the Send calls is
// part of the first test. The second test builds a fresh filter for each case, because a stream
// that has started gets no further prefill.
class PrefillAudioAfterFirstKeyFrameFilterTest : public ::testing::Test {
protected:
    // The payload carries no media data; the tests vary just the time stamp and the key frame
    // marker.
    std::shared_ptr<Payload> Video(int64_t timeStamp, bool keyFrame) const {
        pipeline::video::VideoPayloadInfo info;
        info.marker =
            keyFrame ? pipeline::video::VideoMediaMarker::kKeyFrame : pipeline::video::VideoMediaMarker::kNone;
        pipeline::PayloadBuilder builder;
        return builder.WithMediaType(MediaType::kVideo)
            .WithMediaProtocol(MediaProtocol::kI420)
            .WithTimeStamp(Payload::TimeStamp(timeStamp))
            .WithPayloadInfo(pipeline::PayloadInfo(info))
            .BuildPayload();
    }

    // One payload lasts 20 ms: rate / 50 gives 960 samples at 48000 Hz and 882 at 44100 Hz. The
    // samples are 7 rather than 0, so they cannot be mistaken for the silence put in front of
    // them. RTP time stamp 50000 and sequence number 20 are fixed, and the prefill's own numbers
    // are counted back from them.
    std::shared_ptr<Payload> Audio(int64_t timeStamp, uint64_t identifier = 1, uint64_t rate = 48000) const {
        const std::vector<int16_t> samples(rate / 50, 7);
        const auto payload =
            test::AudioPayload(MediaProtocol::kPcm, test::Bytes(*bufferFactory_, samples.data(), samples.size() * 2),
                               AudioChannels::kMono, rate, samples.size(), 50000, timeStamp, 20);
        return pipeline::PayloadBuilder(payload)
            .WithPayloadIdentifier(pipeline::PayloadIdentifier(identifier))
            .BuildPayload();
    }

    // Holds what is emitted before ApplyFilter returns; an empty result means the payload was
    // dropped.
    test::Payloads Send(const std::shared_ptr<Payload>& payload) {
        test::Payloads out;
        filter_->ApplyFilter(payload, [&out](const std::shared_ptr<Payload>& emitted) { out.push_back(emitted); });
        return out;
    }

    const std::shared_ptr<memory::BufferFactory> bufferFactory_ = std::make_shared<memory::BufferFactory>();
    const std::shared_ptr<PrefillAudioAfterFirstKeyFrameFilter> filter_ =
        std::make_shared<PrefillAudioAfterFirstKeyFrameFilter>(
            nullptr, std::make_shared<SilenceAudioSignalGeneratorFactory>(bufferFactory_),
            std::make_shared<logging::Logger>("Prefill", boost::none, false));
};

TEST_F(PrefillAudioAfterFirstKeyFrameFilterTest, SilenceFillsFromTheKeyFrameToTheFirstAudio) {
    EXPECT_TRUE(Send(Audio(500000)).empty()) << "no key frame yet";
    EXPECT_EQ(Send(Video(900000, false)).size(), 1u);
    EXPECT_TRUE(Send(Audio(950000)).empty()) << "a frame that is not a key frame sets nothing";
    EXPECT_EQ(Send(Video(1000000, true)).size(), 1u);
    // A later key frame passes but does not move the start, as the printout below shows: it still
    // names 1000000.
    EXPECT_EQ(Send(Video(1010000, true)).size(), 1u);
    std::ostringstream printed;
    filter_->Print(&printed);
    EXPECT_EQ(printed.str(), "PrefillAudioAfterFirstKeyFrameFilter[FirstKeyFramePlaybackTimeStamp=@1000000us]");
    // Audio from before the key frame is dropped even now, and it does not count as the first
    // audio of stream 1, which still gets its prefill below.
    EXPECT_TRUE(Send(Audio(990000)).empty());

    const auto audio = Audio(1020000);
    const auto out = Send(audio);
    ASSERT_EQ(out.size(), 2u);
    const auto& prefill = *out[0];
    // At 48000 Hz, 6 samples are the fewest that last a whole number of microseconds, 125. The
    // prefill is 159 such blocks: 954 samples, 19875 us, starting at 1020000 - 19875 = 1000125 and
    // ending exactly where the audio begins.
    EXPECT_EQ(prefill.GetTimeStamp().count(), 1000125);
    EXPECT_EQ(prefill.GetDuration().count(), 19875);
    EXPECT_EQ(prefill.GetPayloadInfo().GetAudioInfo().samples, 954u);
    EXPECT_EQ(prefill.GetMediaData()->GetSize(), 954u * 2);
    EXPECT_EQ(prefill.GetRtpTimeStamp(), 50000u - 954);
    EXPECT_EQ(prefill.GetSequenceNumber(), 19u);
    const auto silence = test::Samples(prefill);
    EXPECT_TRUE(std::all_of(silence.begin(), silence.end(), [](int16_t v) { return v == 0; }));
    EXPECT_EQ(out[1], audio);
    EXPECT_EQ(Send(Audio(1040000)).size(), 1u) << "the stream is under way";
    EXPECT_EQ(Send(Audio(1030000, 2)).size(), 2u) << "another stream gets its own prefill";
}

TEST_F(PrefillAudioAfterFirstKeyFrameFilterTest, NoPrefillWhereNoWholeBlockFitsAndDropsAfterAMinute) {
    struct Case {
        const char* name;
        int64_t after;
        uint64_t rate;
        size_t passed;
    };
    // The gap must hold a whole block of samples. At 44100 Hz that is 441 samples, or 10 ms, and 8
    // ms hold about 352. Audio exactly at the key frame is kept, as there is nothing to fill.
    const std::vector<Case> cases = {
        {"at the key frame", 0, 48000, 1},
        {"1 us after", 1, 48000, 1},
        {"44.1 kHz, 8 ms: 441 samples do not fit", 8000, 44100, 1},
        {"61 s after: dropped", 61000000, 48000, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto filter = std::make_shared<PrefillAudioAfterFirstKeyFrameFilter>(
            nullptr, std::make_shared<SilenceAudioSignalGeneratorFactory>(bufferFactory_),
            std::make_shared<logging::Logger>("Prefill", boost::none, false));
        test::Payloads out;
        const pipeline::SharedPayloadSinkHandler sink(
            [&out](const std::shared_ptr<Payload>& emitted) { out.push_back(emitted); });
        filter->ApplyFilter(Video(1000000, true), sink);
        // Removes the key frame, so that the counts below are of audio alone.
        out.clear();
        tavrin::test::CapturingLogSink log;
        filter->ApplyFilter(Audio(1000000 + c.after, 1, c.rate), sink);
        EXPECT_EQ(out.size(), c.passed);
        if (c.passed == 0) {
            EXPECT_TRUE(
                log.Contains("while trying to prefill audio after receiving video due to possible corruption. "
                             "Video was received at [@1000000us]"));
            // This payload is late as well; one failure does not make the stream count as started.
            filter->ApplyFilter(Audio(1000000 + c.after + 20000, 1, c.rate), sink);
            EXPECT_TRUE(out.empty()) << "the stream stays unrecorded";
        } else {
            filter->ApplyFilter(Audio(1000000 + c.after + 20000, 1, c.rate), sink);
            // The first payload marked the stream as started although it got no silence. Otherwise
            // the second, 20 ms later, would bring a prefill and make it three.
            EXPECT_EQ(out.size(), 2u) << "recorded: the next passes straight";
        }
    }
}

}  // namespace
}  // namespace audio
}  // namespace media
}  // namespace tavrin
