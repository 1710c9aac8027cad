#include "Common/Observable/Subscriber.h"
#include "OffsetSteadyClock.h"
#include "Pipeline/Control/ControlPayloadInfo.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadWithSinkFactory.h"
#include "StageTestServices.h"
#include "Stream/Exporting/RateRegulatorBufferSizeManager.h"
#include "Webrtc/StreamHelper.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <mutex>
#include <sstream>

namespace tavrin {
namespace media {
namespace stream {
namespace exporting {
namespace test {
namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;
using ::testing::HasSubstr;

constexpr uint32_t kRateRegulatorTestSsrc = 4242;
constexpr int64_t kRateRegulatorTestStep = 40000;  // 25 frames/s

std::shared_ptr<pipeline::Payload> RateRegulatorTestPayload(
    uint64_t sequence, int64_t timeStamp, pipeline::ExtendedMediaMarker marker = pipeline::ExtendedMediaMarker::kNone) {
    return pipeline::PayloadBuilder()
        .WithMediaType(pipeline::MediaType::kVideo)
        .WithMediaProtocol(pipeline::MediaProtocol::kH264)
        .WithSequenceNumber(sequence)
        .WithTimeStamp(microseconds(timeStamp))
        .WithExtendedMarker(marker)
        .WithPayloadIdentifier(pipeline::PayloadIdentifier(kRateRegulatorTestSsrc))
        .BuildPayload();
}

class RateRegulatorTest : public ::testing::Test {
protected:
    std::shared_ptr<IRateRegulator> CreateRegulator(RateRegulatorPlayoutTiming timing) {
        IRateRegulator::Options options;
        options.playoutTiming = timing;
        auto regulator = factory_->Create(input_->GetStreamId(), options);
        queuedSubscription_ = regulator->GetTotalMediaTimeDifferenceOfQueuedPayloadsObservable()->Subscribe(
            IRateRegulator::DurationObservable::SubscriberType(
                [this](const microseconds& queued) {
                    std::lock_guard<std::mutex> lock(mutex_);
                    queued_.push_back(queued.count());
                },
                [this] {
                    std::lock_guard<std::mutex> lock(mutex_);
                    completed_ = true;
                }));
        return regulator;
    }
    void Publish(uint64_t sequence, int64_t timeStamp,
                 pipeline::ExtendedMediaMarker marker = pipeline::ExtendedMediaMarker::kNone) {
        input_->PublishRtpMessage(RateRegulatorTestPayload(sequence, timeStamp, marker));
    }
    std::vector<int64_t> Queued() {
        std::lock_guard<std::mutex> lock(mutex_);
        return queued_;
    }
    int64_t ClockNow() const { return clock_->GetSteadyClockTimePoint().time_since_epoch().count(); }

    std::shared_ptr<OffsetSteadyClock> clock_ = std::make_shared<OffsetSteadyClock>();
    StageTestServices services_{clock_};
    std::shared_ptr<RateRegulatorFactory> factory_ = services_.MakeRateRegulatorFactory();
    std::shared_ptr<webrtc::IStreamOrigin> input_ = services_.CreateVideoInput(kRateRegulatorTestSsrc);
    std::mutex mutex_;
    std::vector<int64_t> queued_;
    bool completed_ = false;
    std::unique_ptr<disposable::IDisposable> queuedSubscription_;
};

TEST(RateRegulatorTextTest, OptionsAndStatesPrintTheirNamesAndUnknownValues) {
    struct Case {
        std::string printed;
        std::string expected;
    };
    IRateRegulator::Options options;
    options.enableReordering = true;
    auto print = [](const auto& value) {
        std::ostringstream text;
        text << value;
        return text.str();
    };
    const std::vector<Case> cases = {
        {print(options),
         "IRateRegulator::Options[playoutTiming=timestamp, enableReordering=1, "
         "performPeriodicRebasing=0]"},
        {print(RateRegulatorPlayoutTiming::kImmediate), "immediate"},
        {print(static_cast<RateRegulatorPlayoutTiming>(9)),
         "[Unknown tavrin::media::stream::exporting::RateRegulatorPlayoutTiming=9]"},
        {print(RateRegulatorPlaybackState::kStopped), "stopped"},
        {print(RateRegulatorPlaybackState::kPlaying), "playing"},
        {print(RateRegulatorPlaybackState::kReset), "reset"},
        {print(static_cast<RateRegulatorPlaybackState>(3)),
         "[Unknown tavrin::media::stream::exporting::RateRegulatorPlaybackState=3]"},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(testCase.printed, testCase.expected);
    }
}

// The queued media time is the largest minus the smallest queued time stamp; packets of one frame
// share a time stamp, and the oldest entry leaves first.
TEST(RateRegulatorBufferSizeManagerTest, CountsTheSpanOfQueuedTimeStampsWithDuplicates) {
    observable::ObservableFactory observables(
        std::make_shared<observable::ObservableUtilities>(std::make_shared<disposable::DisposableFactory>()),
        std::make_shared<disposable::DisposableFactory>());
    const auto subject = observables.CreateBehaviorSubject<microseconds, std::exception>();
    std::vector<int64_t> published;
    const auto subscription = subject->Subscribe(IRateRegulator::DurationObservable::SubscriberType(
        [&published](const microseconds& value) { published.push_back(value.count()); }));
    RateRegulatorBufferSizeManager manager(subject);
    auto message = [](int64_t timeStamp) {
        pipeline::threading::ProducerConsumerThreadFilterMessage entry;
        entry.payloadWithSink =
            std::make_shared<pipeline::PayloadWithSink>(RateRegulatorTestPayload(0, timeStamp), nullptr);
        return entry;
    };
    std::ostringstream reason;
    EXPECT_TRUE(manager.CanBufferMessage(message(1000), &reason));
    EXPECT_TRUE(manager.CanBufferMessage(message(1000), &reason));
    EXPECT_TRUE(manager.CanBufferMessage(message(41000), &reason));
    EXPECT_TRUE(manager.CanBufferMessage(message(41000), &reason));
    manager.OnMessagesRemovedFromBuffer({message(1000)});
    manager.OnMessagesRemovedFromBuffer({message(1000), message(41000)});
    manager.OnMessagesRemovedFromBuffer({message(41000)});
    EXPECT_EQ(published, (std::vector<int64_t>{0, 0, 40000, 40000, 40000, 0, 0}));
    std::ostringstream printed;
    manager.Print(&printed);
    EXPECT_EQ(printed.str(), "RateRegulatorBufferSizeManager[]");

    // A control payload, an end of stream on the local clock say, takes no part in the span, and leaves
    // in its turn.
    published.clear();
    auto control = [] {
        pipeline::PayloadBuilder builder;
        builder.WithMediaType(pipeline::MediaType::kControl)
            .WithMediaProtocol(pipeline::MediaProtocol::kTavrin)
            .WithTimeStamp(microseconds(95445744354))
            .WithPayloadInfo(pipeline::PayloadInfo(
                pipeline::control::ControlPayloadInfo(pipeline::control::ControlPayloadType::kEndOfStream)));
        pipeline::threading::ProducerConsumerThreadFilterMessage entry;
        entry.payloadWithSink = std::make_shared<pipeline::PayloadWithSink>(builder.BuildPayload(), nullptr);
        return entry;
    };
    EXPECT_TRUE(manager.CanBufferMessage(message(1000), &reason));
    EXPECT_TRUE(manager.CanBufferMessage(control(), &reason));
    EXPECT_TRUE(manager.CanBufferMessage(message(21000), &reason));
    manager.OnMessagesRemovedFromBuffer({message(1000)});
    manager.OnMessagesRemovedFromBuffer({control()});
    manager.OnMessagesRemovedFromBuffer({message(21000)});
    EXPECT_EQ(published, (std::vector<int64_t>{0, 20000, 0, 0, 0}));
}

// Immediate timing: the queued-media-time observable completes without a value, payloads pass at
// once, and playback states are only recorded.
TEST_F(RateRegulatorTest, ImmediateTimingPassesPayloadsAtOnceAndOnlyRecordsStates) {
    const auto regulator = CreateRegulator(RateRegulatorPlayoutTiming::kImmediate);
    EXPECT_TRUE(completed_);
    EXPECT_TRUE(Queued().empty());
    ReceivedPayloads received(services_.streams.streamManager, regulator->GetOutputStream());
    regulator->SetPlaybackState(RateRegulatorPlaybackState::kStopped);
    EXPECT_EQ(regulator->GetPlaybackState(), RateRegulatorPlaybackState::kStopped);
    Publish(1, 0);
    Publish(2, 10000000);
    ASSERT_EQ(received.MediaCount(), 2u);
    EXPECT_EQ(received.Media()[1].payload->GetPayloadIdentifier().GetValue(),
              webrtc::StreamHelper::GetSsrc(regulator->GetOutputStream()));
}

// A regulator that was never stopped nor played anchors its pacing on the first payload it sees:
// a first time stamp of 10 s is released at once, the next ones at their time-stamp pace, and the
// output time stamps follow the stage's clock at release as presentation time stamps.
TEST_F(RateRegulatorTest, AnchorsOnTheFirstPayloadAndPacesByTimeStamps) {
    const auto regulator = CreateRegulator(RateRegulatorPlayoutTiming::kTimestamp);
    ReceivedPayloads received(services_.streams.streamManager, regulator->GetOutputStream(), clock_);
    EXPECT_EQ(regulator->GetPlaybackState(), RateRegulatorPlaybackState::kPlaying);
    regulator->SetPlaybackState(RateRegulatorPlaybackState::kPlaying);
    constexpr int kPayloads = 6;
    const auto start = std::chrono::steady_clock::now();
    for (int index = 0; index < kPayloads; ++index) {
        Publish(index, 10000000 + index * kRateRegulatorTestStep);
    }
    ASSERT_TRUE(received.WaitForMedia(1, milliseconds(20)));
    ASSERT_TRUE(received.WaitForMedia(kPayloads));
    const auto media = received.Media();
    EXPECT_LT(media[0].arrival - start, milliseconds(20));
    for (int index = 1; index < kPayloads; ++index) {
        // The floor is measured from the first publish, since the first payload's delivery may lag its release.
        const auto sinceStart = std::chrono::duration_cast<microseconds>(media[index].arrival - start).count();
        const auto since = std::chrono::duration_cast<microseconds>(media[index].arrival - media[0].arrival).count();
        EXPECT_GE(sinceStart, index * kRateRegulatorTestStep - 2000) << index;
        EXPECT_LT(since, index * kRateRegulatorTestStep + 30000) << index;
    }
    for (const auto& entry : media) {
        EXPECT_EQ(entry.payload->GetTimeStampRepresentation(), pipeline::TimeStampRepresentation::kPresentation);
        EXPECT_LT(std::abs(entry.payload->GetTimeStamp().count() - entry.clockMicroseconds), 25000);
        EXPECT_EQ(entry.payload->GetPayloadIdentifier().GetValue(),
                  webrtc::StreamHelper::GetSsrc(regulator->GetOutputStream()));
    }
    ASSERT_TRUE(tavrin::test::WaitUntil([this] { return !Queued().empty() && Queued().back() == 0; }));
}

// Stopped: payloads queue and their media time is reported; nothing leaves. Playing again
// re-anchors on the first queued payload, so it leaves at once, its output time stamp is the clock's
// time then, even after the clock moved by an hour, and the queue drains at time-stamp pace.
TEST_F(RateRegulatorTest, HoldsWhileStoppedAndReanchorsOnPlay) {
    const auto regulator = CreateRegulator(RateRegulatorPlayoutTiming::kTimestamp);
    regulator->SetPlaybackState(RateRegulatorPlaybackState::kStopped);
    ReceivedPayloads received(services_.streams.streamManager, regulator->GetOutputStream(), clock_);
    constexpr int kPayloads = 5;
    for (int index = 0; index < kPayloads; ++index) {
        Publish(index, 500000 + index * kRateRegulatorTestStep);
    }
    // The pacing thread may already hold the first payload, outside the queue: the queue then spans the
    // other four.
    ASSERT_TRUE(tavrin::test::WaitUntil([this] {
        return !Queued().empty() && Queued().back() >= (kPayloads - 2) * kRateRegulatorTestStep;
    })) << ::testing::PrintToString(Queued());
    std::this_thread::sleep_for(milliseconds(100));
    EXPECT_EQ(received.MediaCount(), 0u);

    clock_->Advance(std::chrono::hours(1));
    const auto play = std::chrono::steady_clock::now();
    const int64_t playClock = ClockNow();
    regulator->SetPlaybackState(RateRegulatorPlaybackState::kPlaying);
    ASSERT_TRUE(received.WaitForMedia(kPayloads));
    const auto media = received.Media();
    EXPECT_LT(media[0].arrival - play, milliseconds(30));
    EXPECT_LT(std::abs(media[0].payload->GetTimeStamp().count() - playClock), 30000);
    for (int index = 1; index < kPayloads; ++index) {
        EXPECT_EQ(media[index].payload->GetTimeStamp().count() - media[0].payload->GetTimeStamp().count(),
                  index * kRateRegulatorTestStep)
            << index;
        // Measured from the play instant: the first payload's own delivery may lag its release under load.
        EXPECT_GE(media[index].arrival - play, microseconds(index * kRateRegulatorTestStep - 2000)) << index;
    }
    ASSERT_TRUE(tavrin::test::WaitUntil([this] { return Queued().back() == 0; }));
}

// A pre-roll payload re-anchors the pacing clock: one whose time stamp lies 5 s ahead leaves at once.
TEST_F(RateRegulatorTest, PreRollPayloadsReanchorThePacing) {
    const auto regulator = CreateRegulator(RateRegulatorPlayoutTiming::kTimestamp);
    ReceivedPayloads received(services_.streams.streamManager, regulator->GetOutputStream(), clock_);
    Publish(0, 0);
    ASSERT_TRUE(received.WaitForMedia(1));
    const auto sent = std::chrono::steady_clock::now();
    Publish(1, 5000000, pipeline::ExtendedMediaMarker::kPreRoll);
    ASSERT_TRUE(received.WaitForMedia(2, milliseconds(500)));
    EXPECT_LT(received.Media()[1].arrival - sent, milliseconds(100));
}

// Reset drops what was queued and pauses; the next play starts from new payloads at once.
TEST_F(RateRegulatorTest, ResetDropsTheQueueAndPlayStartsAfresh) {
    const auto regulator = CreateRegulator(RateRegulatorPlayoutTiming::kTimestamp);
    regulator->SetPlaybackState(RateRegulatorPlaybackState::kStopped);
    ReceivedPayloads received(services_.streams.streamManager, regulator->GetOutputStream(), clock_);
    for (int index = 0; index < 3; ++index) {
        Publish(index, index * kRateRegulatorTestStep);
    }
    regulator->SetPlaybackState(RateRegulatorPlaybackState::kReset);
    EXPECT_EQ(regulator->GetPlaybackState(), RateRegulatorPlaybackState::kReset);
    regulator->SetPlaybackState(RateRegulatorPlaybackState::kPlaying);
    Publish(3, 90000000);
    ASSERT_TRUE(received.WaitForMedia(1, milliseconds(500)));
    std::this_thread::sleep_for(milliseconds(50));
    const auto media = received.Media();
    ASSERT_EQ(media.size(), 1u);
    EXPECT_EQ(media[0].payload->GetSequenceNumber(), 3u);
}

}  // namespace
}  // namespace test
}  // namespace exporting
}  // namespace stream
}  // namespace media
}  // namespace tavrin
