// The media-time splice and zero fill of the audio render and archive pipelines: covered audio is
// cut or dropped within a 1 ms tolerance, and gaps beyond the ignored one are filled with silence in
// whole-microsecond blocks, up to the largest fillable gap, with both limits live.
#include "OpusTestStreams.h"

#include "Audio/ZeroFillGapHandlingStrategy.h"

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Logging/Logger.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Observable/ObservableFactory.h"
#include "Common/Observable/ObservableUtilities.h"
#include "CommonTest/CapturingLogSink.h"
#include "Media/Audio/SilenceAudioSignalGeneratorFactory.h"
#include "Media/Audio/SpliceWithTruncateOverlapHandlingStrategy.h"
#include "Media/Audio/ZeroFillGapHandlingStrategyFactory.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadBuilder.h"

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
using std::chrono::microseconds;
using Subject = observable::ISubject<microseconds, std::exception>;

// Fixture for two strategies that work on the media time line. Payloads are built with known
// sample values and time stamps, so a test can read from the output how many samples were cut or
// put in front. Both strategies remember where the last payload ended, so each scenario makes a
// new strategy and feeds it a first payload to set that end.
class MediaTimeGapAndOverlapTest : public ::testing::Test {
protected:
    // Mono PCM counting up from 1, of the given duration at the rate.
    std::shared_ptr<Payload> Pcm(int64_t timeStamp, int64_t duration, uint64_t rate = 48000,
                                 uint64_t rtp = 100000) const {
        // Integer division drops a partial sample: 20000 us give 960 samples at 48 kHz and 882 at
        // 44.1 kHz.
        const uint64_t samples = static_cast<uint64_t>(duration) * rate / 1000000;
        std::vector<int16_t> values(samples);
        // A sample's value is its index plus one, so a first output value of 97 shows that 96
        // samples were cut. The values must fit int16_t, which holds for the payloads of up to 30
        // ms used here.
        std::iota(values.begin(), values.end(), 1);
        const auto payload =
            test::AudioPayload(MediaProtocol::kPcm, test::Bytes(*bufferFactory_, values.data(), samples * 2),
                               AudioChannels::kMono, rate, samples, rtp, timeStamp, 3);
        // The local time stamp lies 5 us after the media time stamp, so a test can tell whether
        // the two were shifted together or mixed up.
        return pipeline::PayloadBuilder(payload)
            .WithDuration(microseconds(duration))
            .WithLocalTimeStamp(microseconds(timeStamp + 5))
            .BuildPayload();
    }

    // A behavior subject hands its current value to a new subscriber, so a strategy knows the
    // limit before its first payload, and a later OnNext can change it.
    std::shared_ptr<Subject> Value(int64_t microsecondsValue) const {
        return observables_->CreateBehaviorSubject<microseconds, std::exception>(microseconds(microsecondsValue));
    }

    // The first subject holds the gap up to which nothing is filled, the second the largest gap
    // that may be filled.
    std::shared_ptr<IGapHandlingStrategy> ZeroFill(const std::shared_ptr<Subject>& ignore,
                                                   const std::shared_ptr<Subject>& fillable) const {
        return ZeroFillGapHandlingStrategyFactory(bufferFactory_, nullptr, silence_, logger_)
            .CreateStrategy(ignore, fillable);
    }

    static std::vector<std::shared_ptr<Payload>> Fill(IGapHandlingStrategy& strategy,
                                                      const std::shared_ptr<Payload>& payload) {
        std::vector<std::shared_ptr<Payload>> out;
        // The callback refers to the local vector, so payloads are collected only while HandleGap
        // runs. An empty result means that the payload was swallowed.
        strategy.HandleGap(payload, [&out](const std::shared_ptr<Payload>& emitted) { out.push_back(emitted); });
        return out;
    }

    // Members are initialised in declaration order, so bufferFactory_ must stay above silence_,
    // and disposables_ above observables_.
    const std::shared_ptr<memory::BufferFactory> bufferFactory_ = std::make_shared<memory::BufferFactory>();
    const std::shared_ptr<SilenceAudioSignalGeneratorFactory> silence_ =
        std::make_shared<SilenceAudioSignalGeneratorFactory>(bufferFactory_);
    const std::shared_ptr<logging::Logger> logger_ = std::make_shared<logging::Logger>("MediaTime", boost::none, false);
    const std::shared_ptr<const disposable::DisposableFactory> disposables_ =
        std::make_shared<const disposable::DisposableFactory>();
    const std::shared_ptr<observable::ObservableFactory> observables_ = std::make_shared<observable::ObservableFactory>(
        std::make_shared<observable::ObservableUtilities>(disposables_), disposables_);
};

TEST_F(MediaTimeGapAndOverlapTest, SpliceAgainstAnEndAt100Milliseconds) {
    struct Case {
        const char* name;
        int64_t start;
        int64_t duration;
        bool passes;
        int64_t startOut;
        uint64_t samplesOut;
        int16_t firstSampleOut;
        int64_t endAfter;
    };
    // In the second row the payload starts 2000 us before the end, which is 96 samples at 48 kHz:
    // 960 - 96 = 864 remain, the first of them has value 97, and the start moves to 100000. In the
    // first row the overlap is 500 us, so nothing is cut and the end becomes 99500 + 20000 =
    // 119500.
    const std::vector<Case> cases = {
        {"within the tolerance: unchanged, and the end moves back", 99500, 20000, true, 99500, 960, 1, 119500},
        {"2 ms early: 96 samples cut, the end kept", 98000, 20000, true, 100000, 864, 97, 118000},
        {"wholly covered: dropped", 70000, 30000, false, 0, 0, 0, 100000},
        {"ends at the end, starts 2 ms early: dropped", 98000, 2000, false, 0, 0, 0, 100000},
        {"after the end: unchanged", 140000, 20000, true, 140000, 960, 1, 160000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SpliceWithTruncateOverlapHandlingStrategy strategy(nullptr, logger_);
        std::shared_ptr<Payload> out;
        // This payload covers 80000 to 100000 us and sets the end that the row is measured
        // against.
        ASSERT_TRUE(strategy.TryHandleOverlap(Pcm(80000, 20000), &out));
        const auto payload = Pcm(c.start, c.duration);
        // Cleared so that a payload left from the first call cannot pass for the result of the
        // second.
        out = nullptr;
        EXPECT_EQ(strategy.TryHandleOverlap(payload, &out), c.passes);
        if (c.passes) {
            ASSERT_NE(out, nullptr);
            EXPECT_EQ(out->GetTimeStamp().count(), c.startOut);
            // Samples are cut from the front, so the start and the duration change together and
            // the end stays: 100000 + 18000 = 118000.
            EXPECT_EQ(out->GetTimeStamp() + out->GetDuration(), payload->GetTimeStamp() + payload->GetDuration());
            EXPECT_EQ(out->GetPayloadInfo().GetAudioInfo().samples, c.samplesOut);
            EXPECT_EQ(test::Samples(*out).front(), c.firstSampleOut);
            EXPECT_EQ(out->GetRtpTimeStamp(), payload->GetRtpTimeStamp()) << "kept, unlike the RTP-time splice";
            EXPECT_EQ(out->GetLocalTimeStamp(), payload->GetLocalTimeStamp());
        } else {
            EXPECT_EQ(out, nullptr);
        }
        std::ostringstream printed;
        strategy.Print(&printed);
        // The remembered end is read from the printed state. A dropped payload must leave it at
        // 100000, or the next one would be spliced against the wrong point.
        EXPECT_NE(printed.str().find(",CurrentOverlapEnd=@" + std::to_string(c.endAfter) + "us]"), std::string::npos)
            << printed.str();
    }
}

TEST_F(MediaTimeGapAndOverlapTest, ZeroFillAt48kHzFillsWholeBlocksBeyondTheIgnoredGap) {
    struct Case {
        const char* name;
        int64_t gap;
        uint64_t filledSamples;
        int64_t filledDuration;
    };
    // At 48 kHz the smallest run of samples lasting a whole number of microseconds is 6 samples,
    // or 125 us. A gap of 5200 us holds 41 such blocks: 246 samples and 5125 us, with 75 us left
    // open. A gap equal to the ignored 5000 us is not filled.
    const std::vector<Case> cases = {
        {"5 ms: ignored", 5000, 0, 0},
        {"5.2 ms: 246 samples, 5125 us", 5200, 246, 5125},
        {"40 ms", 40000, 1920, 40000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto strategy = ZeroFill(Value(5000), Value(1000000));
        // The first payload has no end before it, so it passes through alone and sets the end to
        // 20000.
        ASSERT_EQ(Fill(*strategy, Pcm(0, 20000)).size(), 1u);
        const auto payload = Pcm(20000 + c.gap, 20000);
        const auto out = Fill(*strategy, payload);
        ASSERT_EQ(out.size(), 1u);
        if (c.filledSamples == 0) {
            // An ignored gap returns the same payload object, not a copy.
            EXPECT_EQ(out[0], payload);
            continue;
        }
        const auto& stretched = *out[0];
        // The silence is joined to the front of the payload, so one longer payload comes out
        // instead of two.
        EXPECT_EQ(stretched.GetPayloadInfo().GetAudioInfo().samples, 960 + c.filledSamples);
        // The start moves back by the filled time only: for the 5200 us gap it is 25200 - 5125 =
        // 20075, not the old end of 20000.
        EXPECT_EQ(stretched.GetTimeStamp().count(), 20000 + c.gap - c.filledDuration);
        EXPECT_EQ(stretched.GetLocalTimeStamp().count(), 20000 + c.gap - c.filledDuration + 5);
        EXPECT_EQ(stretched.GetDuration().count(), 20000 + c.filledDuration);
        // The RTP clock counts samples, so it goes back by the number of samples filled in.
        EXPECT_EQ(stretched.GetRtpTimeStamp(), 100000 - c.filledSamples);
        const auto samples = test::Samples(stretched);
        ASSERT_EQ(samples.size(), 960 + c.filledSamples);
        // The last silent sample and the first original one are checked side by side, which fixes
        // the seam exactly.
        EXPECT_EQ(samples[c.filledSamples - 1], 0) << "silence first";
        EXPECT_EQ(samples[c.filledSamples], 1);
    }
}

TEST_F(MediaTimeGapAndOverlapTest, ZeroFillLeavesShortAndOversizedGapsAndFollowsItsLimits) {
    {
        SCOPED_TRACE("44.1 kHz: 9 ms is below the 10 ms block, and the end still moves");
        // At 44.1 kHz a block is 441 samples, since fewer do not last a whole number of
        // microseconds.
        const auto strategy = ZeroFill(Value(0), Value(1000000));
        ASSERT_EQ(Fill(*strategy, Pcm(0, 20000, 44100)).size(), 1u);
        const auto payload = Pcm(29000, 20000, 44100);
        EXPECT_EQ(Fill(*strategy, payload).at(0), payload);
        // The unfilled payload ended at 49000. Had the end stayed at 20000, this one would see a
        // gap of 29 ms and grow by two blocks to 1764 samples.
        const auto next = Fill(*strategy, Pcm(49000, 20000, 44100));
        EXPECT_EQ(next.at(0)->GetPayloadInfo().GetAudioInfo().samples, 882u) << "no gap after the moved end";
    }
    {
        SCOPED_TRACE("limits before any value are 0: every fillable gap is too large");
        // Subjects made without a value have nothing to give a new subscriber, so the strategy
        // works with its own starting limits.
        const auto ignore = observables_->CreateBehaviorSubject<microseconds, std::exception>();
        const auto fillable = observables_->CreateBehaviorSubject<microseconds, std::exception>();
        const auto strategy = ZeroFill(ignore, fillable);
        tavrin::test::CapturingLogSink log;
        ASSERT_EQ(Fill(*strategy, Pcm(0, 20000)).size(), 1u);
        // The gap of 1000 us is above the ignored 0 and also above the fillable 0, so the payload
        // goes out unchanged and the end moves to 41000.
        const auto payload = Pcm(21000, 20000);
        EXPECT_EQ(Fill(*strategy, payload).at(0), payload);
        EXPECT_TRUE(
            log.Contains(": Detected gap of [1000us], which is larger than allowed maximum [0us]. Cannot fill."));
        fillable->OnNext(microseconds(100000));
        ignore->OnNext(microseconds(2000));
        // The new limits apply to the existing strategy. This payload starts 1000 us after 41000
        // and moves the end to 62000, which leaves a gap of 10000 us before the next one.
        EXPECT_EQ(Fill(*strategy, Pcm(42000, 20000)).at(0)->GetDuration().count(), 20000) << "1 ms is ignored now";
        EXPECT_EQ(Fill(*strategy, Pcm(72000, 20000)).at(0)->GetDuration().count(), 30000) << "10 ms filled";
    }
}

TEST_F(MediaTimeGapAndOverlapTest, ZeroFillTurnsAGapFillTriggerIntoSilenceUpToIt) {
    const auto strategy = ZeroFill(Value(100), Value(17400000));
    ASSERT_EQ(Fill(*strategy, Pcm(0, 20000)).size(), 1u);
    // A trigger: audio without data, duration or samples, 3 s after the end.
    pipeline::audio::AudioPayloadInfo info;
    info.channels = AudioChannels::kMono;
    info.sampleRate = 48000;
    pipeline::PayloadBuilder builder;
    const auto trigger = builder.WithMediaType(MediaType::kAudio)
                             .WithMediaProtocol(MediaProtocol::kPcm)
                             .WithTimeStamp(microseconds(3020000))
                             .WithPayloadInfo(pipeline::PayloadInfo(info))
                             .BuildPayload();
    const auto out = Fill(*strategy, trigger);
    ASSERT_EQ(out.size(), 1u);
    // The trigger's time stamp closes the gap: the silence starts at the old end and lasts 3020000
    // - 20000 us, which is 144000 mono samples of two bytes.
    EXPECT_EQ(out[0]->GetTimeStamp().count(), 20000);
    EXPECT_EQ(out[0]->GetDuration().count(), 3000000);
    EXPECT_EQ(out[0]->GetPayloadInfo().GetAudioInfo().samples, 144000u);
    EXPECT_EQ(out[0]->GetMediaData()->GetSize(), 288000u);
    // A trigger within the ignored gap is swallowed.
    const auto again = pipeline::PayloadBuilder(trigger).WithTimeStamp(microseconds(3020050)).BuildPayload();
    // The end is now 3020000, so this gap is 50 us, below the ignored 100. The trigger has no
    // audio of its own to pass on, so nothing comes out.
    EXPECT_TRUE(Fill(*strategy, again).empty());
}

}  // namespace
}  // namespace audio
}  // namespace media
}  // namespace tavrin
