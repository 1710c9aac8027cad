// The RTP-time splice and zero fill of the Opus encoding chain: what is already covered is cut or
// dropped, holes are filled with silence ahead of the payload that follows them, and every payload
// passed on is renumbered and re-timed to follow the last.
#include "OpusTestStreams.h"

#include "Audio/RtpTimestampsBasedSpliceWithTruncateOverlapHandlingStrategy.h"
#include "Audio/RtpTimestampsBasedZeroFillGapHandlingStrategy.h"

#include "Common/Logging/Logger.h"
#include "Common/Memory/BufferFactory.h"
#include "Media/Audio/SilenceAudioSignalGeneratorFactory.h"
#include "Pipeline/Payload.h"

#include <gtest/gtest.h>

#include <memory>
#include <numeric>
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
using test::AudioPayload;
using test::Samples;

// Drives the two strategies separately, with PCM payloads whose RTP time stamps, media time stamps
// and sequence numbers are set by hand. Pcm builds the input, while Splice and Fill turn the
// strategies' different ways of handing back a result into values to compare. Both strategies
// remember where the last audio payload ended, so a test first sends payloads to set that
// expectation and then the one it is about. At this rate 960 samples last 20 ms, which ties the
// RTP numbers to the microseconds in the tables.
constexpr uint64_t kRate = 48000;

// Holds the buffer factory and logger shared by the strategies. The strategies themselves are made
// inside the tests, since the state they keep must not pass from one case to the next.
class RtpTimeGapAndOverlapTest : public ::testing::Test {
protected:
    // Mono PCM whose samples count up from first, so that cut and filled data can be told apart.
    std::shared_ptr<Payload> Pcm(uint64_t rtp, uint64_t samples, int64_t timeStamp, uint64_t sequenceNumber = 1,
                                 int16_t first = 1) const {
        // With first at 1, sample n has the value n, so the first value left after a cut tells how
        // much was removed.
        std::vector<int16_t> values(samples);
        std::iota(values.begin(), values.end(), first);
        const auto payload = AudioPayload(MediaProtocol::kPcm, test::Bytes(*bufferFactory_, values.data(), samples * 2),
                                          AudioChannels::kMono, kRate, samples, rtp, timeStamp, sequenceNumber);
        // The duration is derived from the sample count: 960 * 1000000 / 48000 = 20000 us, and 0
        // for no samples. The strategies' results are checked against it, so it has to agree with
        // the samples.
        return pipeline::PayloadBuilder(payload)
            .WithDuration(Payload::Duration(static_cast<int64_t>(samples * 1000000 / kRate)))
            .BuildPayload();
    }

    // Null stands for a dropped payload, when TryHandleOverlap returns false. A payload cut down
    // to nothing is still an object and so differs from a dropped one.
    std::shared_ptr<Payload> Splice(RtpTimestampsBasedSpliceWithTruncateOverlapHandlingStrategy* strategy,
                                    const std::shared_ptr<Payload>& payload) {
        std::shared_ptr<Payload> out;
        return strategy->TryHandleOverlap(payload, &out) ? out : nullptr;
    }

    // An empty result means that the payload was swallowed.
    std::vector<std::shared_ptr<Payload>> Fill(RtpTimestampsBasedZeroFillGapHandlingStrategy* strategy,
                                               const std::shared_ptr<Payload>& payload) {
        std::vector<std::shared_ptr<Payload>> out;
        strategy->HandleGap(payload, [&out](const std::shared_ptr<Payload>& emitted) { out.push_back(emitted); });
        return out;
    }

    const std::shared_ptr<const memory::BufferFactory> bufferFactory_ = std::make_shared<memory::BufferFactory>();
    const std::shared_ptr<logging::Logger> logger_ = std::make_shared<logging::Logger>("RtpTime", boost::none, false);
};

TEST_F(RtpTimeGapAndOverlapTest, SpliceCutsOrDropsWhatTheLastPayloadCovered) {
    struct Case {
        const char* name;
        uint64_t rtp;
        int64_t timeStamp;
        bool passes;
        uint64_t rtpOut;
        int64_t timeStampOut;
        int64_t durationOut;
        uint64_t samplesOut;
        int16_t firstSampleOut;
    };
    // Each case after 960 samples at 0 and at 960: the next RTP time stamp expected is 1920.
    const std::vector<Case> cases = {
        {"half covered: the covered half is cut off", 1440, 30000, true, 1920, 40000, 10000, 480, 481},
        {"wholly covered: dropped", 0, 0, false, 0, 0, 0, 0, 0},
        {"ends where the last one ended: passes empty", 960, 20000, true, 1920, 40000, 0, 0, 0},
        {"right after: unchanged", 1920, 40000, true, 1920, 40000, 20000, 960, 1},
        {"after a hole: unchanged", 2880, 60000, true, 2880, 60000, 20000, 960, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RtpTimestampsBasedSpliceWithTruncateOverlapHandlingStrategy strategy(nullptr, logger_);
        ASSERT_NE(Splice(&strategy, Pcm(0, 960, 0)), nullptr);
        ASSERT_NE(Splice(&strategy, Pcm(960, 960, 20000)), nullptr);
        auto payload = Pcm(c.rtp, 960, c.timeStamp);
        // The local time stamp is set 5 us apart from the media one, so that shifting it can be
        // told from overwriting it with the media time stamp.
        payload =
            pipeline::PayloadBuilder(payload).WithLocalTimeStamp(Payload::TimeStamp(c.timeStamp + 5)).BuildPayload();
        const auto out = Splice(&strategy, payload);
        if (!c.passes) {
            EXPECT_EQ(out, nullptr);
            continue;
        }
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(out->GetRtpTimeStamp(), c.rtpOut);
        EXPECT_EQ(out->GetTimeStamp().count(), c.timeStampOut);
        EXPECT_EQ(out->GetLocalTimeStamp().count(), c.timeStampOut + 5) << "moves with the media time stamp";
        EXPECT_EQ(out->GetDuration().count(), c.durationOut);
        EXPECT_EQ(out->GetPayloadInfo().GetAudioInfo().samples, c.samplesOut);
        const auto samples = Samples(*out);
        ASSERT_EQ(samples.size(), c.samplesOut);
        // front() must not be called on an empty vector, so the 0 given as first sample of the
        // empty case is not compared.
        if (!samples.empty()) {
            EXPECT_EQ(samples.front(), c.firstSampleOut);
        }
    }
}

TEST_F(RtpTimeGapAndOverlapTest, SplicePassesOtherMediaAsTheSameObjectAndKeepsNoStateForThem) {
    RtpTimestampsBasedSpliceWithTruncateOverlapHandlingStrategy strategy(nullptr, logger_);
    // Had this payload been counted, covered data would end at 5960 and the audio at RTP 0 below
    // would be dropped.
    const auto video = pipeline::PayloadBuilder(Pcm(5000, 960, 0)).WithMediaType(MediaType::kVideo).BuildPayload();
    EXPECT_EQ(Splice(&strategy, video), video);
    const auto first = Pcm(0, 960, 0);
    EXPECT_EQ(Splice(&strategy, first), first) << "a video RTP time stamp sets no expectation";
}

TEST_F(RtpTimeGapAndOverlapTest, ZeroFillStretchesThePayloadAfterAHoleWithSilenceFirst) {
    RtpTimestampsBasedZeroFillGapHandlingStrategy strategy(
        bufferFactory_, nullptr, std::make_shared<SilenceAudioSignalGeneratorFactory>(bufferFactory_), logger_);
    std::vector<std::shared_ptr<Payload>> out;
    // The third payload starts at 2880 where 1920 is expected, which leaves a hole of 960 samples
    // or 20 ms.
    for (const auto& payload : {Pcm(0, 960, 0, 7), Pcm(960, 960, 20000, 8), Pcm(2880, 960, 60000, 9)}) {
        const auto emitted = Fill(&strategy, payload);
        // Silence and payload come out joined as one payload, not as two.
        ASSERT_EQ(emitted.size(), 1u);
        out.push_back(emitted[0]);
    }
    for (size_t i = 0; i < out.size(); ++i) {
        EXPECT_EQ(out[i]->GetSequenceNumber(), i) << "renumbered from 0";
    }
    const auto& stretched = *out[2];
    // The payload starts where the hole did: RTP 1920 and 40000 us. It lasts 20000 us of silence
    // plus its own 20000, and holds 960 + 960 samples.
    EXPECT_EQ(stretched.GetRtpTimeStamp(), 1920u);
    EXPECT_EQ(stretched.GetTimeStamp().count(), 40000);
    EXPECT_EQ(stretched.GetDuration().count(), 40000);
    EXPECT_EQ(stretched.GetPayloadInfo().GetAudioInfo().samples, 1920u);
    const auto samples = Samples(stretched);
    ASSERT_EQ(samples.size(), 1920u);
    EXPECT_EQ(std::vector<int16_t>(samples.begin(), samples.begin() + 960), std::vector<int16_t>(960, 0));
    EXPECT_EQ(samples[960], 1) << "the payload's own samples follow the silence";
    EXPECT_EQ(samples.back(), 960);
}

TEST_F(RtpTimeGapAndOverlapTest, ZeroFillRetimesWhatIsNotAGapToFollowTheLastPayload) {
    struct Case {
        const char* name;
        uint64_t secondRtp;
        int64_t secondTimeStamp;
        int64_t timeStampOut;
    };
    // The first payload: 960 samples at RTP 1000 and 50 ms.
    const std::vector<Case> cases = {
        {"a jittered media time stamp is moved onto the sample grid", 1960, 71234, 70000},
        {"an RTP time stamp lower than expected is not filled", 1500, 90000, 70000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RtpTimestampsBasedZeroFillGapHandlingStrategy strategy(
            bufferFactory_, nullptr, std::make_shared<SilenceAudioSignalGeneratorFactory>(bufferFactory_), logger_);
        ASSERT_EQ(Fill(&strategy, Pcm(1000, 960, 50000, 3)).size(), 1u);
        const auto out = Fill(&strategy, Pcm(c.secondRtp, 960, c.secondTimeStamp, 4));
        ASSERT_EQ(out.size(), 1u);
        // The payloads came in as 3 and 4 and are counted from 0 instead.
        EXPECT_EQ(out[0]->GetSequenceNumber(), 1u);
        EXPECT_EQ(out[0]->GetTimeStamp().count(), c.timeStampOut);
        EXPECT_EQ(out[0]->GetRtpTimeStamp(), c.secondRtp) << "the RTP time stamp is the payload's own";
        EXPECT_EQ(out[0]->GetPayloadInfo().GetAudioInfo().samples, 960u) << "nothing filled";
    }
}

TEST_F(RtpTimeGapAndOverlapTest, ZeroFillSwallowsEmptyAudioButCountsItAndPassesOtherMedia) {
    RtpTimestampsBasedZeroFillGapHandlingStrategy strategy(
        bufferFactory_, nullptr, std::make_shared<SilenceAudioSignalGeneratorFactory>(bufferFactory_), logger_);
    EXPECT_TRUE(Fill(&strategy, Pcm(0, 0, 0)).empty());
    // Made from the same empty payload as above, so the media type alone decides that it passes.
    const auto control = pipeline::PayloadBuilder(Pcm(0, 0, 0)).WithMediaType(MediaType::kControl).BuildPayload();
    const auto passed = Fill(&strategy, control);
    ASSERT_EQ(passed.size(), 1u);
    EXPECT_EQ(passed[0], control);
    const auto out = Fill(&strategy, Pcm(0, 960, 0));
    ASSERT_EQ(out.size(), 1u);
    // The control payload took no number, or this would be 2.
    EXPECT_EQ(out[0]->GetSequenceNumber(), 1u) << "the swallowed payload used up number 0";
    EXPECT_EQ(out[0]->GetPayloadInfo().GetAudioInfo().samples, 960u) << "no expectation was set by it";
}

TEST_F(RtpTimeGapAndOverlapTest, PrintoutsNameTheStateTheyKeep) {
    RtpTimestampsBasedZeroFillGapHandlingStrategy fill(
        bufferFactory_, nullptr, std::make_shared<SilenceAudioSignalGeneratorFactory>(bufferFactory_), logger_);
    std::ostringstream before;
    fill.Print(&before);
    // N/A stands for no audio seen yet, which differs from an expected time stamp of 0.
    EXPECT_NE(before.str().find("ExpectedNextRtpTimestamp=N/A, SequenceNumber=0]"), std::string::npos) << before.str();
    Fill(&fill, Pcm(100, 960, 0));
    std::ostringstream after;
    fill.Print(&after);
    // 100 + 960 = 1060. The sequence number printed is the one the next audio payload will get.
    EXPECT_NE(after.str().find("ExpectedNextRtpTimestamp=1060, SequenceNumber=1]"), std::string::npos) << after.str();

    RtpTimestampsBasedSpliceWithTruncateOverlapHandlingStrategy splice(nullptr, logger_);
    std::ostringstream printed;
    splice.Print(&printed);
    // rfind from position 0 finds the text only at the very start, so this is a prefix check. The
    // value after This= is not compared, which is why the end of the printout is checked
    // separately.
    EXPECT_EQ(printed.str().rfind("RtpTimestampsBasedSpliceWithTruncateOverlapHandlingStrategy[This=", 0), 0u);
    EXPECT_NE(printed.str().find(",CurrentOverlapEnd=N/A]"), std::string::npos);
}

}  // namespace
}  // namespace audio
}  // namespace media
}  // namespace tavrin
