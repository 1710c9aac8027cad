// The concealment trigger in front of the Opus decoder: when concealment is allowed, a PLCTrigger
// takes the place of each payload that is not there a margin before it is due, and a payload that
// comes after its frame was concealed is dropped.
#include "OpusTestStreams.h"

#include "Media/Audio/AudioInfoGeneratingFilter.h"
#include "Media/Audio/AudioPacketLossCompensationTriggerFilter.h"
#include "Media/Audio/OpusAudioInfoReader.h"

#include "CommonTest/ExpectedDebugAssertions.h"
#include "CommonTest/ManualTimerFactory.h"
#include "CommonTest/SettableTimeProvider.h"

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Common/Logging/Logger.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Observable/ObservableFactory.h"
#include "Common/Observable/ObservableUtilities.h"
#include "Pipeline/Audio/AudioPayloadInfo.h"
#include "Pipeline/Control/ControlPayloadInfo.h"
#include "Pipeline/ControlPacketFactory.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadFactory.h"
#include "Pipeline/PayloadInfo.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace tavrin {
namespace media {
namespace audio {
namespace {

using pipeline::Payload;
using std::chrono::microseconds;

// Payload n is due at kStart + n * kFrame on the steady clock, in microseconds: payload 3 at
// 1000000 + 60000 = 1060000. Starting a second in leaves room to deliver payload 0 ahead of its
// time.
constexpr int64_t kStart = 1000000;
constexpr int64_t kFrame = 20000;

// Runs the filter on a clock and timers moved by hand, so triggers appear at exact microseconds.
// The playout delay and hold duration subjects set the margin; payloads go in through Send or
// ApplyFilter, and timers that come due during AdvanceTo put triggers into the same sink.
class AudioPacketLossCompensationTriggerFilterTest : public ::testing::Test {
protected:
    // Also called directly by a test to start over with a new filter. The subjects, clock and out_
    // are not reset by it.
    void SetUp() override {
        filter_ = AudioPacketLossCompensationTriggerFilter::CreateAudioPacketLossCompensationTriggerFilter(
            playoutDelay_, holdDuration_, timers_, clock_, events_, payloadFactory_,
            std::make_shared<pipeline::ControlPacketFactory>(bufferFactory_, payloadFactory_, clock_),
            std::make_shared<logging::Logger>("Plc", boost::none, false));
        // The wrapper's part: the requeued payload goes through the filter again.
        requeue_ = filter_->RegisterOnRequeueRequestHandler(
            [this](const std::shared_ptr<Payload>& payload, const pipeline::SharedPayloadSinkHandler& sink) {
                filter_->ApplyFilter(payload, sink);
                return true;
            });
    }

    // The presentation time, the local time and the sequence number all follow from one number, so
    // an expected trigger can be worked out by hand. 960 samples at 48 kHz are the 20 ms of
    // kFrame, from which the next due time is predicted.
    static std::shared_ptr<Payload> Audio(
        uint64_t sequenceNumber,
        pipeline::TimeStampRepresentation representation = pipeline::TimeStampRepresentation::kPresentation) {
        pipeline::audio::AudioPayloadInfo info;
        info.channels = pipeline::audio::AudioChannels::kMono;
        info.sampleRate = 48000;
        info.samples = 960;
        pipeline::PayloadBuilder builder;
        return builder.WithMediaType(pipeline::MediaType::kAudio)
            .WithMediaProtocol(pipeline::MediaProtocol::kOpus)
            .WithSequenceNumber(sequenceNumber)
            .WithTimeStamp(microseconds(kStart + kFrame * static_cast<int64_t>(sequenceNumber)))
            .WithLocalTimeStamp(microseconds(kFrame * static_cast<int64_t>(sequenceNumber)))
            .WithSegmentStartTimeStamp(microseconds(0))
            .WithTimeStampRepresentation(representation)
            .WithPayloadIdentifier(pipeline::PayloadIdentifier(9))
            .WithPayloadInfo(pipeline::PayloadInfo(info))
            .BuildPayload();
    }

    // Moves both clocks to the given steady time, a millisecond at a time, firing due timers.
    void AdvanceTo(int64_t time) {
        // A time that is not ahead of now_ does nothing, so the clocks never run backwards. The
        // last step may be shorter: from 1020000 to 1043999 there are 23 steps of 1000 and one of
        // 999.
        while (now_ < time) {
            const int64_t step = std::min<int64_t>(1000, time - now_);
            // The clock moves before the timers, so that a callback fired by AdvanceBy already
            // reads the new time. The other way round it would see a time up to a millisecond too
            // early.
            clock_->Advance(microseconds(step));
            now_ += step;
            timers_->AdvanceBy(microseconds(step));
        }
    }

    void Send(const std::shared_ptr<Payload>& payload) {
        // The sink may be called long after this returns, when a timer makes a trigger, so it must
        // capture only what lives as long as the fixture.
        filter_->ApplyFilter(payload, [this](const std::shared_ptr<Payload>& out) { out_.push_back(out); });
    }

    // What left the filter: "a<n>" for audio, "t<n>" for a trigger, by sequence number.
    std::vector<std::string> Out() const {
        // Everything that is not audio gets a "t", video included, so the names mean something
        // only in tests that send audio alone.
        std::vector<std::string> names;
        for (const auto& payload : out_) {
            names.push_back((payload->GetMediaType() == pipeline::MediaType::kAudio ? "a" : "t") +
                            std::to_string(payload->GetSequenceNumber()));
        }
        return names;
    }

    std::string Printed() const {
        std::ostringstream printed;
        filter_->Print(&printed);
        return printed.str();
    }

    // The order of these members matters: each factory and subject is built from those declared
    // above it.
    const std::shared_ptr<const disposable::DisposableFactory> disposables_ =
        std::make_shared<const disposable::DisposableFactory>();
    const std::shared_ptr<const event::EventHandlerFactory> events_ =
        std::make_shared<const event::EventHandlerFactory>(disposables_);
    const std::shared_ptr<observable::ObservableFactory> observables_ = std::make_shared<observable::ObservableFactory>(
        std::make_shared<observable::ObservableUtilities>(disposables_), disposables_);
    const std::shared_ptr<observable::ISubject<microseconds, std::exception>> playoutDelay_ =
        observables_->CreateBehaviorSubject<microseconds, std::exception>();
    const std::shared_ptr<observable::ISubject<microseconds, std::exception>> holdDuration_ =
        observables_->CreateBehaviorSubject<microseconds, std::exception>();
    const std::shared_ptr<tavrin::test::ManualTimerFactory> timers_ =
        std::make_shared<tavrin::test::ManualTimerFactory>();
    const std::shared_ptr<tavrin::test::SettableTimeProvider> clock_ =
        std::make_shared<tavrin::test::SettableTimeProvider>(0);
    const std::shared_ptr<memory::BufferFactory> bufferFactory_ = std::make_shared<memory::BufferFactory>();
    const std::shared_ptr<pipeline::PayloadFactory> payloadFactory_ = std::make_shared<pipeline::PayloadFactory>();
    std::shared_ptr<AudioPacketLossCompensationTriggerFilter> filter_;
    std::unique_ptr<disposable::IDisposable> requeue_;
    std::vector<std::shared_ptr<Payload>> out_;
    // The fixture's own copy of the steady time. It has to start at the value given to clock_ and
    // to be changed in AdvanceTo only, or the two drift apart.
    int64_t now_ = 0;
};

TEST_F(AudioPacketLossCompensationTriggerFilterTest, TheMarginIsWhatThePlayoutDelayLeavesBeyondTheHoldDuration) {
    struct Case {
        int64_t available;  // playout delay minus hold duration, microseconds
        bool allowed;
        int64_t marginMilliseconds;
    };
    // The margin is what exceeds 30 ms, at most 30 ms, and concealment needs at least 10 ms of it.
    // So 39999 leaves 9999 and is refused, 40000 leaves 10 ms, 45999 leaves 15.999 and is printed
    // as 15, and 161000 is capped at 30.
    const std::vector<Case> cases{{0, false, 0},     {30000, false, 0}, {30001, false, 0}, {39999, false, 0},
                                  {40000, true, 10}, {45999, true, 15}, {60000, true, 30}, {161000, true, 30}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.available);
        // The framework has already called this once; calling it again gives each case a filter
        // that has seen no payloads.
        SetUp();
        // The subjects are shared by all cases and still carry the values of the case before, so
        // both are set each time.
        holdDuration_->OnNext(microseconds(100000));
        playoutDelay_->OnNext(microseconds(100000 + c.available));
        if (c.allowed) {
            EXPECT_NE(Printed().find("NextPayloadDueMargin=" + std::to_string(c.marginMilliseconds) + "ms"),
                      std::string::npos)
                << Printed();
        }
        // Only while concealment is allowed are payloads without a presentation time refused.
        tavrin::test::ExpectedDebugAssertions expected;
        out_.clear();
        // An arbitrary time stamp cannot say when the next payload is due. While concealment is
        // allowed, the payload is dropped with one debug assertion; otherwise nothing depends on
        // the time and it passes.
        Send(Audio(0, pipeline::TimeStampRepresentation::kArbitrary));
        EXPECT_EQ(out_.size(), c.allowed ? 0U : 1U);
        EXPECT_EQ(expected.Count(), c.allowed ? 1U : 0U);
    }
}

TEST_F(AudioPacketLossCompensationTriggerFilterTest, ALostPayloadIsConcealedAndDroppedWhenItComesLate) {
    holdDuration_->OnNext(microseconds(184000));
    playoutDelay_->OnNext(microseconds(230000));  // a margin of 16 ms
    // Each payload comes 20 ms before it is due. The trigger would take its place 16 ms before, so
    // an arrival in this way is 4 ms ahead of the deadline.
    const auto arrive = [this](uint64_t sequenceNumber) {
        AdvanceTo(kStart + kFrame * static_cast<int64_t>(sequenceNumber) - 20000);
        Send(Audio(sequenceNumber));
    };
    arrive(0);
    arrive(1);
    arrive(2);
    EXPECT_EQ(Out(), (std::vector<std::string>{"a0", "a1", "a2"}));
    // 3 is lost: 16 ms before it is due the trigger takes its place.
    AdvanceTo(kStart + 3 * kFrame - 16000 - 1);
    // At 1043999, one microsecond before the deadline of payload 3, nothing has been sent in its
    // place.
    EXPECT_EQ(out_.size(), 3U);
    AdvanceTo(kStart + 3 * kFrame - 16000);
    ASSERT_EQ(Out(), (std::vector<std::string>{"a0", "a1", "a2", "t3"}));
    // A reference into out_ itself: it must not be used after the next payload is added, so all
    // checks on the trigger stand before arrive(4).
    const auto& trigger = out_.back();
    // The trigger carries the times of the lost frame, one frame after payload 2, and not the
    // moment at which it was made.
    EXPECT_EQ(trigger->GetTimeStamp().count(), kStart + 3 * kFrame);
    EXPECT_EQ(trigger->GetLocalTimeStamp().count(), 3 * kFrame);
    EXPECT_EQ(trigger->GetPayloadIdentifier().GetValue(), 9U);
    // The largest 32-bit value, not an RTP time continued from the audio.
    EXPECT_EQ(trigger->GetRtpTimeStamp(), 4294967295U);
    EXPECT_EQ(trigger->GetPayloadInfo().GetControlInfo().GetControlPayloadType(),
              pipeline::control::ControlPayloadType::kPLCTrigger);
    // The control value is the length of the missing frame in samples, taken over from the audio
    // before it.
    EXPECT_EQ(trigger->GetPayloadInfo().GetControlInfo().GetUint64Value(), 960U);

    // Sent at 1060000, before payload 4's own deadline of 1064000, so no second trigger is made.
    arrive(4);
    // Its place in the stream is already taken by t3; letting it through would put the same 20 ms
    // into the output twice.
    Send(Audio(3));  // after its frame was concealed
    arrive(5);
    EXPECT_EQ(Out(), (std::vector<std::string>{"a0", "a1", "a2", "t3", "a4", "a5"}));
}

TEST_F(AudioPacketLossCompensationTriggerFilterTest, ABurstGetsOneTriggerPerFrame) {
    holdDuration_->OnNext(microseconds(100000));
    playoutDelay_->OnNext(microseconds(200000));  // a margin of 30 ms
    AdvanceTo(kStart - 40000);
    Send(Audio(0));
    // After a0 the deadlines are 990000, 1010000, 1030000 and 1050000, each 30 ms before the frame
    // is due. The clock stops at 1060000, short of the 1070000 for frame 5, so there are exactly
    // four triggers.
    AdvanceTo(kStart + 3 * kFrame);
    EXPECT_EQ(Out(), (std::vector<std::string>{"a0", "t1", "t2", "t3", "t4"}));
}

TEST_F(AudioPacketLossCompensationTriggerFilterTest, OtherPayloadsPassAndARateOfZeroPredictsNothing) {
    holdDuration_->OnNext(microseconds(100000));
    playoutDelay_->OnNext(microseconds(200000));
    // A trigger before any audio is past its due time: nothing is made.
    Send(pipeline::PayloadBuilder()
             .WithMediaType(pipeline::MediaType::kControl)
             .WithMediaProtocol(pipeline::MediaProtocol::kTavrin)
             .WithPayloadInfo(pipeline::PayloadInfo(
                 pipeline::control::ControlPayloadInfo(pipeline::control::ControlPayloadType::kPLCTrigger)))
             .BuildPayload());
    EXPECT_TRUE(out_.empty());
    const auto video = pipeline::PayloadBuilder().WithMediaType(pipeline::MediaType::kVideo).BuildPayload();
    Send(video);
    EXPECT_EQ(out_.back(), video);

    // The sample rate is left unset. Without it 960 samples have no duration, so no due time can
    // be worked out for a following payload.
    pipeline::audio::AudioPayloadInfo info;
    info.channels = pipeline::audio::AudioChannels::kMono;
    info.samples = 960;
    pipeline::PayloadBuilder builder(Audio(0));
    const auto silent = builder.WithPayloadInfo(pipeline::PayloadInfo(info)).BuildPayload();
    tavrin::test::ExpectedDebugAssertions expected;
    Send(silent);
    EXPECT_EQ(out_.back(), silent);
    EXPECT_EQ(expected.CountContaining("without a sample rate"), 1U);
    // Well past the time at which frames 1 to 5 would have been concealed. Only the video and this
    // audio payload are in out_, so no timer was started.
    AdvanceTo(kStart + 5 * kFrame);
    EXPECT_EQ(out_.size(), 2U);
}

TEST_F(AudioPacketLossCompensationTriggerFilterTest, TheDecoderConcealsTheLostFrameAndTheToneGoesOn) {
    holdDuration_->OnNext(microseconds(184000));
    playoutDelay_->OnNext(microseconds(230000));
    test::OpusParts parts;
    AudioInfoGeneratingFilter info(parts.bufferFactory, nullptr, std::make_shared<OpusAudioInfoReader>(parts.utilities),
                                   parts.logger);
    // The tone is encoded first, then the second filter reads the audio information out of the
    // Opus packets. The trigger filter needs the rate and sample count from it to predict the next
    // packet.
    const auto packets = test::Filter(
        info,
        test::Filter(*parts.Encoder(), test::ToneFrames(parts, pipeline::audio::AudioChannels::kMono, 48000, 20)));
    ASSERT_EQ(packets.size(), 20U);
    const auto decoder = parts.Decoder();
    std::vector<std::shared_ptr<Payload>> decoded;
    // Hands both packets and triggers to the decoder, as the trigger filter would be followed by
    // it in use. Only decoded audio is kept, so that its position in the list equals its frame
    // number.
    const pipeline::SharedPayloadSinkHandler decode([&](const std::shared_ptr<Payload>& payload) {
        decoder->ApplyFilter(payload, [&decoded](const std::shared_ptr<Payload>& frame) {
            if (frame->GetMediaType() == pipeline::MediaType::kAudio) {
                decoded.push_back(frame);
            }
        });
    });
    for (size_t index = 0; index < packets.size(); ++index) {
        const int64_t due = kStart + kFrame * static_cast<int64_t>(index);
        AdvanceTo(due - 20000);
        // Nothing is sent for frame 7. Its trigger appears during the next AdvanceTo, which runs
        // to 1140000 and passes the deadline 1140000 - 16000 = 1124000, so it reaches the decoder
        // before packet 8.
        if (index == 7) {
            continue;  // lost
        }
        // The packet is rebuilt with its due time as a presentation time, since the filter refuses
        // other kinds of time while concealment is allowed.
        pipeline::PayloadBuilder builder(packets[index]);
        filter_->ApplyFilter(builder.WithTimeStamp(microseconds(due))
                                 .WithTimeStampRepresentation(pipeline::TimeStampRepresentation::kPresentation)
                                 .BuildPayload(),
                             decode);
    }
    // 19 packets and one concealed frame. The clock stops at 1360000, before the deadline 1384000
    // of a frame 20, so no further trigger adds to the count.
    ASSERT_EQ(decoded.size(), 20U);
    for (size_t index = 0; index < decoded.size(); ++index) {
        // Holds for index 7 as well: the concealed frame has the time of the one it replaces,
        // leaving neither a hole nor an overlap.
        EXPECT_EQ(decoded[index]->GetTimeStamp().count(), kStart + kFrame * static_cast<int64_t>(index)) << index;
    }
    const auto samples = test::Concatenate(decoded);
    ASSERT_EQ(samples.size(), 20U * 960);
    // Samples 6720 to 7679 are the concealed frame. The tone has to stand out there too, which
    // silence in place of the lost packet would not achieve.
    EXPECT_GT(test::ToneDominance(samples, 7 * 960, 8 * 960, 48000), 10.0);
}

}  // namespace
}  // namespace audio
}  // namespace media
}  // namespace tavrin
