// The archive's gap fill: from the audio start on, audio is renumbered and given RTP time from media
// time, early or overlapping audio is dropped, and a trigger stands for every stretch of the maximum
// gap without audio.
#include "OpusTestStreams.h"

#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/SettableTimeProvider.h"
#include "WebrtcTest/StreamTestServices.h"

#include "Common/Logging/Logger.h"
#include "Common/System/TavrinException.h"
#include "Media/Audio/AudioGapFillTriggerStrategy.h"
#include "Media/Audio/AudioGapFillTriggerWorker.h"
#include "Media/RenderDeviceSink.h"
#include "Media/RenderDeviceState.h"
#include "Pipeline/Audio/AudioRtpTimeStampCalculator.h"
#include "Pipeline/Control/ControlPayloadInfo.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Webrtc/IStreamOrigin.h"
#include "Webrtc/IStreamSubscription.h"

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
using std::chrono::microseconds;

// In microseconds, as are the media times here: 2.2 s, which at 48 kHz is 2200000 * 48 / 1000 =
// 105600 RTP ticks.
constexpr int64_t kMaxGap = 2200000;

class AudioGapFillTriggerTest : public ::testing::Test {
protected:
    // The origin is kept in origins_ for as long as the fixture lives, so the subscription's
    // source does not go away during a test.
    std::shared_ptr<webrtc::IStreamSubscription> Subscribe(uint32_t ssrc) {
        origins_.push_back(services_.streamFactory->CreateStreamOrigin(services_.AudioSdp(ssrc)));
        return services_.streamFactory->CreateStreamSubscription(origins_.back());
    }

    // Every test calls this before Process, Start or Wait, since strategy_ and worker_ are null
    // until then. A test that wants messages from the strategy's construction must set up its log
    // sink first.
    void Build(uint32_t ssrc = 1234) {
        strategy_ = std::make_shared<AudioGapFillTriggerStrategy>(microseconds(kMaxGap), Subscribe(ssrc), nullptr,
                                                                  clock_, logger_);
        // What the worker sends reaches out_ through this device and not through the handler given
        // to ProcessIncomingPayload, so triggers and forwarded payloads land in one list, in the
        // order they were sent.
        const auto device = std::make_shared<RenderDeviceSink>(
            std::make_shared<RenderDeviceState>(services_.eventHandlerFactory),
            pipeline::SharedPayloadSinkHandler(
                [this](const std::shared_ptr<Payload>& payload) { out_.push_back(payload); }));
        worker_ = std::make_shared<AudioGapFillTriggerWorker>(
            std::make_shared<pipeline::audio::AudioRtpTimeStampCalculator>(), strategy_, device, clock_, nullptr,
            logger_);
    }

    // The worker's wait in microseconds; -1 for none.
    int64_t Wait() const {
        // Asking for the wait is also what produces a trigger that is due: the trigger is in out_
        // when the call returns, and the result is the time to the one after it. Tests must
        // therefore call Wait before they look at the size of out_.
        const auto wait = worker_->GetTimeUntilNextOverduePayload();
        return wait ? wait->count() : -1;
    }

    // Media time and steady time share one scale in these tests, so this value serves both as a
    // payload's time stamp and as a start time.
    int64_t Now() const { return clock_->GetSteadyClockTimePoint().time_since_epoch().count(); }

    // The sink passed here fails the test if it is called, which pins down that the worker sends
    // through its device alone.
    void Process(const std::shared_ptr<Payload>& payload) {
        worker_->ProcessIncomingPayload(
            payload, pipeline::SharedPayloadSinkHandler(
                         [](const std::shared_ptr<Payload>&) { ADD_FAILURE() << "the sink is not used"; }));
    }

    void Start(int64_t at) {
        pipeline::PayloadBuilder builder;
        Process(builder.WithMediaType(MediaType::kControl)
                    .WithPayloadInfo(pipeline::PayloadInfo(pipeline::control::ControlPayloadInfo(
                        pipeline::control::ControlPayloadType::kAudioStart,
                        pipeline::control::ControlPayloadInfo::TimeStamp(microseconds(at)))))
                    .BuildPayload());
    }

    // 20 ms of 48 kHz PCM at that media time.
    std::shared_ptr<Payload> Audio(int64_t timeStamp) const {
        // 960 samples at 48 kHz last 960 / 48000 = 20 ms, matching the 20000 microseconds set as
        // the duration below. The two must change together, as the end of the audio is expected at
        // time stamp plus duration.
        const std::vector<int16_t> samples(960, 3);
        // The values 777777 and 500 turn up in no expectation: outputs are expected to count from
        // 0, whatever numbers the input carried.
        const auto payload =
            test::AudioPayload(MediaProtocol::kPcm, test::Bytes(*bufferFactory_, samples.data(), samples.size() * 2),
                               AudioChannels::kMono, 48000, 960, 777777, timeStamp, 500);
        // Identifier 42 differs from the default SSRC 1234, so a test can tell whether a trigger
        // took its identifier from the last audio or from the session description.
        return pipeline::PayloadBuilder(payload)
            .WithDuration(microseconds(20000))
            .WithPayloadIdentifier(pipeline::PayloadIdentifier(42))
            .BuildPayload();
    }

    webrtc::test::StreamTestServices services_;
    std::vector<std::shared_ptr<webrtc::IStreamOrigin>> origins_;
    const std::shared_ptr<memory::BufferFactory> bufferFactory_ = std::make_shared<memory::BufferFactory>();
    const std::shared_ptr<tavrin::test::SettableTimeProvider> clock_ =
        std::make_shared<tavrin::test::SettableTimeProvider>(10000000);
    const std::shared_ptr<logging::Logger> logger_ = std::make_shared<logging::Logger>("GapFill", boost::none, false);
    std::shared_ptr<AudioGapFillTriggerStrategy> strategy_;
    std::shared_ptr<AudioGapFillTriggerWorker> worker_;
    std::vector<std::shared_ptr<Payload>> out_;
};

TEST_F(AudioGapFillTriggerTest, NothingBeforeTheAudioStartAndNothingBeforeItsTime) {
    Build();
    // This audio is timely, but no start has been announced, so it is dropped and no trigger is
    // planned: Wait gives -1.
    Process(Audio(Now()));
    EXPECT_TRUE(out_.empty());
    EXPECT_EQ(Wait(), -1);
    Start(Now() + 500000);
    ASSERT_EQ(out_.size(), 1u) << "the control payload goes on";
    EXPECT_EQ(Wait(), 500000);
    Process(Audio(Now()));
    EXPECT_EQ(out_.size(), 1u) << "audio before the start time is dropped";
    clock_->Advance(microseconds(500000));
    // The clock now stands exactly at the start time. The call sends a trigger stamped with that
    // time and then returns the whole gap, since the next one is due 2.2 s later.
    EXPECT_EQ(Wait(), kMaxGap) << "no audio yet: a trigger at once";
    ASSERT_EQ(out_.size(), 2u);
    EXPECT_EQ(out_[1]->GetTimeStamp().count(), Now());
    EXPECT_EQ(out_[1]->GetPayloadIdentifier().GetValue(), 1234u) << "the announced SSRC";
    EXPECT_EQ(out_[1]->GetPayloadInfo().GetAudioInfo().sampleRate, 48000u) << "the stream's clock rate";
    EXPECT_FALSE(out_[1]->HasMediaDataAsIBuffer());
}

TEST_F(AudioGapFillTriggerTest, TriggersFollowEachMaximumGapWithRtpTimeFromMediaTime) {
    Build();
    // Taken once, because Now moves with the clock and later expectations are relative to the
    // start.
    const int64_t start = Now();
    Start(start);
    // Removes the forwarded start payload, so that out_[0] and out_[1] are the two audio payloads.
    out_.clear();
    Process(Audio(start));
    Process(Audio(start + 20000));
    ASSERT_EQ(out_.size(), 2u);
    EXPECT_EQ(out_[0]->GetRtpTimeStamp(), 0u);
    EXPECT_EQ(out_[1]->GetRtpTimeStamp(), 960u);
    EXPECT_EQ(out_[1]->GetSequenceNumber(), 1u);
    // Two payloads of 20 ms end here. The gap is measured from this end, not from the last time
    // stamp.
    const int64_t end = start + 40000;
    // One second after the end of the audio, 2200000 - 1000000 = 1200000 microseconds remain and
    // nothing is sent yet.
    clock_->Advance(microseconds(40000 + 1000000));
    EXPECT_EQ(Wait(), 1200000);
    EXPECT_EQ(out_.size(), 2u);
    clock_->Advance(microseconds(1200000));
    EXPECT_EQ(Wait(), kMaxGap);
    ASSERT_EQ(out_.size(), 3u);
    // This refers to the payload itself, not to the slot in out_, so it stays valid when out_
    // grows below.
    const auto& trigger = *out_[2];
    EXPECT_EQ(trigger.GetTimeStamp().count(), end + kMaxGap);
    // The audio ended at 40 ms, or 1920 ticks, and the gap adds 105600, giving 107520.
    EXPECT_EQ(trigger.GetRtpTimeStamp(), 1920u + 105600) << "2.2 s at 48 kHz after the end of the audio";
    EXPECT_EQ(trigger.GetSequenceNumber(), 2u);
    EXPECT_EQ(trigger.GetPayloadIdentifier().GetValue(), 42u) << "the last audio's identifier";

    // A trigger takes up no media time: audio with the very same time stamp is accepted and gets
    // the same RTP time.
    Process(Audio(end + kMaxGap));
    ASSERT_EQ(out_.size(), 4u);
    EXPECT_EQ(out_[3]->GetRtpTimeStamp(), trigger.GetRtpTimeStamp()) << "audio at the trigger's time";
    // The payload before it covers 20 ms from the trigger's time. This one begins 10 ms into that
    // stretch, so it is dropped.
    Process(Audio(end + kMaxGap + 10000));
    EXPECT_EQ(out_.size(), 4u) << "overlapping audio is dropped, not re-timed";
}

TEST_F(AudioGapFillTriggerTest, StreamEndStopsAndOtherMediaPassUnnumbered) {
    Build();
    tavrin::test::CapturingLogSink log;
    pipeline::PayloadBuilder end;
    Process(end.WithMediaType(MediaType::kControl)
                .WithPayloadInfo(pipeline::PayloadInfo(
                    pipeline::control::ControlPayloadInfo(pipeline::control::ControlPayloadType::kEndOfStream)))
                .BuildPayload());
    EXPECT_EQ(out_.size(), 1u);
    EXPECT_FALSE(log.Contains("indicating stream end")) << "not started: nothing to say";
    // Time stamp 0 lies far behind the clock, yet the payload comes out as the same object: only
    // audio is checked against time and renumbered.
    const auto video = pipeline::PayloadBuilder(Audio(0)).WithMediaType(MediaType::kVideo).BuildPayload();
    Process(video);
    ASSERT_EQ(out_.size(), 2u);
    EXPECT_EQ(out_[1], video);
    Start(Now());
    // The same stream end, sent again after a start, is now logged and clears the planned trigger,
    // so Wait falls back to -1.
    Process(pipeline::PayloadBuilder(out_[0]).BuildPayload());
    EXPECT_TRUE(log.Contains("indicating stream end"));
    EXPECT_EQ(Wait(), -1);
}

TEST_F(AudioGapFillTriggerTest, DescriptionsWithoutMediaAreRefusedAndWithoutSsrcWarned) {
    // A description without media is refused in the strategy's constructor, before any worker
    // exists.
    origins_.push_back(services_.streamFactory->CreateStreamOrigin(services_.NoMediaSdp()));
    EXPECT_THROW(AudioGapFillTriggerStrategy(microseconds(kMaxGap),
                                             services_.streamFactory->CreateStreamSubscription(origins_.back()),
                                             nullptr, clock_, logger_),
                 system::TavrinException);
    tavrin::test::CapturingLogSink log;
    Build(0);
    EXPECT_TRUE(
        log.Contains("]: No SSRC was announced. If a first fill trigger is produced before a first audio "
                     "payload is received, the SSRC in that fill trigger will be 0"));
    Start(Now());
    // Called for its effect only: the clock is at the start time, so a trigger follows the start
    // payload in out_. With no audio before it, its identifier is the announced 0.
    worker_->GetTimeUntilNextOverduePayload();
    ASSERT_EQ(out_.size(), 2u);
    EXPECT_EQ(out_[1]->GetPayloadIdentifier().GetValue(), 0u);
}

}  // namespace
}  // namespace audio
}  // namespace media
}  // namespace tavrin
