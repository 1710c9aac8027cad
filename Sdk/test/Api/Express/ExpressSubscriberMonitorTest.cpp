/*
 * Drives a subscriber monitor through reconnections, incoming payloads and the passing of time,
 * and checks when it raises NoData. AddTrack fills audio_ and video_, which the mocked stream
 * returns, and MakeMonitor creates the monitor and collects its errors in raised_. Tracks have to
 * be added before MakeMonitor, because the monitor takes them up while it is being created. After
 * that, protocol_ raises the online event that starts a wait, Publish feeds bytes into a track's
 * origin, and timers_ moves the clock, so no test waits in real time.
 */
#include "Api/Express/ExpressSubscriberMonitor.h"
#include "Api/Kovra/LoggingMediaStreamTrack.h"
#include "ExpressTestDoubles.h"
#include "SdkTest/MockMediaStream.h"
#include "SdkTest/MockMediaStreamTrack.h"

#include "Common/Logging/Logger.h"
#include "Common/Memory/Buffer.h"
#include "Common/Memory/Buffer2.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Memory/BufferFragment.h"
#include "Common/Observable/ObservableFactory.h"
#include "Common/Observable/ObservableUtilities.h"
#include "Common/Observable/Subscriber.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "CommonTest/ManualTimerFactory.h"
#include "Pipeline/PayloadBuilder.h"
#include "WebrtcTest/StreamTestServices.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace tavrin {
namespace sdk {
namespace test {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;
using ::testing::NiceMock;
using ::testing::Return;
using EndedInfo = tavrin::kovra::MediaStreamEndedInfo;
using StreamError = api::express::StreamError;
using Tracks = std::vector<std::shared_ptr<tavrin::kovra::MediaStreamTrack>>;

class ExpressSubscriberMonitorTest : public ::testing::Test {
protected:
    ExpressSubscriberMonitorTest() {
        ON_CALL(*stream_, GetObservableEndedInfo()).WillByDefault(Return(endedInfo_));
        // Lambdas rather than Return, which would copy the lists now while they are empty. This
        // way the stream reports the tracks that a test adds later.
        ON_CALL(*stream_, GetAudioTracks()).WillByDefault([this] { return audio_; });
        ON_CALL(*stream_, GetVideoTracks()).WillByDefault([this] { return video_; });
    }

    // A track of the SDK's own kind over a fresh stream origin; returns the origin to publish on.
    std::shared_ptr<webrtc::IStreamOrigin> AddTrack(protocol::sdp::SdpMediaValueType kind, bool wrapInLogging = false) {
        // The origin is made from the audio SDP for both kinds. What makes the track audio or
        // video is the kind given to ExpressOriginTrack and the list it is put in.
        auto origin = streams_.streamFactory->CreateStreamOrigin(streams_.AudioSdp());
        std::shared_ptr<tavrin::kovra::MediaStreamTrack> track = std::make_shared<api::kovra::MediaStreamTrack>(
            std::make_shared<ExpressOriginTrack>(kind, origin), disposables_, nullptr);
        // Puts a logging track around the real one, so the monitor has to look through the wrapper
        // to find the track whose bytes it counts.
        if (wrapInLogging) {
            track = std::make_shared<api::kovra::LoggingMediaStreamTrack>(track, logger_);
        }
        (kind == protocol::sdp::SdpMediaValueType::kVideo ? video_ : audio_).push_back(track);
        return origin;
    }

    // Each call replaces errors_ but leaves raised_ alone, so a test that makes several monitors
    // has to clear raised_ itself.
    std::shared_ptr<api::express::ExpressSubscriberMonitor> MakeMonitor() {
        auto monitor = api::express::ExpressSubscriberMonitor::CreateExpressSubscriberMonitor(
            nullptr, stream_, protocol_, timers_, disposables_, observables_, logger_);
        errors_ = monitor->streamErrorSubject->Subscribe(observable::Subscriber<StreamError, std::exception>(
            [this](const StreamError& error) { raised_.push_back(error); }));
        return monitor;
    }

    // The payload is marked as video whatever track the origin belongs to; tests use it for audio
    // tracks too, since only the number of bytes matters to them.
    void Publish(const std::shared_ptr<webrtc::IStreamOrigin>& origin, size_t bytes) {
        origin->PublishRtpMessage(pipeline::PayloadBuilder()
                                      .WithMediaType(pipeline::MediaType::kVideo)
                                      .WithMediaData(buffers_.CreateBuffer(bytes, bytes))
                                      .BuildPayload());
    }

    // Received RTP as the socket hands it over: the bytes in a Buffer2, no IBuffer.
    void PublishReceived(const std::shared_ptr<webrtc::IStreamOrigin>& origin, size_t bytes) {
        // A shared_ptr to a plain uint8_t would release the memory with delete, so the array needs
        // its own deleter. The trailing parentheses set the bytes to zero.
        std::shared_ptr<uint8_t> data(new uint8_t[bytes](), std::default_delete<uint8_t[]>());
        origin->PublishRtpMessage(pipeline::PayloadBuilder()
                                      .WithMediaType(pipeline::MediaType::kVideo)
                                      .WithMediaData(memory::Buffer2(memory::BufferFragment(data, bytes, bytes, 0)))
                                      .BuildPayload());
    }

    webrtc::test::StreamTestServices streams_;
    memory::BufferFactory buffers_;
    Tracks audio_;
    Tracks video_;
    const std::shared_ptr<const disposable::DisposableFactory> disposables_ =
        std::make_shared<const disposable::DisposableFactory>();
    // Uses disposables_ in its initialiser and so must stay declared below it, as members are
    // initialised in the order of declaration.
    const std::shared_ptr<const observable::ObservableFactory> observables_ =
        std::make_shared<const observable::ObservableFactory>(
            std::make_shared<const observable::ObservableUtilities>(disposables_), disposables_);
    // A fake, so that tests can end the stream at will and count who is still subscribed.
    const std::shared_ptr<ExpressFakeObservable<EndedInfo>> endedInfo_ =
        std::make_shared<ExpressFakeObservable<EndedInfo>>();
    const std::shared_ptr<NiceMock<MockMediaStream>> stream_ = std::make_shared<NiceMock<MockMediaStream>>();
    const std::shared_ptr<logging::Logger> logger_ = std::make_shared<logging::Logger>("Express", boost::none, false);
    const std::shared_ptr<ExpressFakeProtocol> protocol_ = std::make_shared<ExpressFakeProtocol>();
    const std::shared_ptr<tavrin::test::ManualTimerFactory> timers_ =
        std::make_shared<tavrin::test::ManualTimerFactory>();
    std::unique_ptr<disposable::IDisposable> errors_;
    // Errors in the order they were raised, which lets tests check how often as well as what.
    std::vector<StreamError> raised_;
};

TEST_F(ExpressSubscriberMonitorTest, WaitsFor5120BytesInAllWithin5SecondsOfEachReconnection) {
    struct Case {
        const char* name;
        size_t bytesBefore;
        std::vector<size_t> bytesAfter;
        bool noData;
    };
    // The total runs on across a reconnection, but it is compared when a payload arrives. With
    // 5120 bytes before, a single byte afterwards ends the wait at 5121, while silence afterwards
    // still gives NoData. With 1000 before, 4119 more make 5119, one short, and 4120 make exactly
    // 5120, which is enough.
    const Case cases[] = {
        {"silence", 0, {}, true},
        {"exactly enough after", 0, {5120}, false},
        {"one byte short", 0, {5119}, true},
        {"short in pieces", 0, {2000, 3119}, true},
        {"enough in pieces", 0, {2000, 3120}, false},
        {"enough before: any payload ends the wait", 5120, {1}, false},
        {"enough before but silent after", 5120, {}, true},
        {"1000 before, 4119 after", 1000, {4119}, true},
        {"1000 before, 4120 after", 1000, {4120}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture is shared by the whole table: without these two resets, errors and tracks of
        // earlier cases would carry over into this one.
        raised_.clear();
        video_.clear();
        const auto origin = AddTrack(protocol::sdp::SdpMediaValueType::kVideo);
        const auto monitor = MakeMonitor();
        // For zero no payload is sent at all, since an empty one would still be a payload and not
        // silence.
        if (c.bytesBefore > 0) {
            Publish(origin, c.bytesBefore);
        }
        protocol_->RaiseOnline();
        // The payloads arrive 4 seconds into the wait; the further second below brings the clock
        // to exactly 5 seconds, the moment of the timeout.
        timers_->AdvanceBy(milliseconds(4000));
        for (const size_t bytes : c.bytesAfter) {
            Publish(origin, bytes);
        }
        timers_->AdvanceBy(milliseconds(1000));
        EXPECT_EQ(raised_, c.noData ? std::vector<StreamError>{StreamError::NoData} : std::vector<StreamError>{});
        // Nothing is pending any more.
        timers_->AdvanceBy(seconds(60));
        EXPECT_EQ(raised_.size(), c.noData ? 1u : 0u);
    }
}

TEST_F(ExpressSubscriberMonitorTest, CountsTheBytesOfEveryTrackOfBothKinds) {
    const auto video1 = AddTrack(protocol::sdp::SdpMediaValueType::kVideo);
    // This track sits inside a logging wrapper and gets its bytes as a Buffer2, so its share
    // counts only if both the wrapper and that form of data are handled.
    const auto video2 = AddTrack(protocol::sdp::SdpMediaValueType::kVideo, true);
    const auto audio = AddTrack(protocol::sdp::SdpMediaValueType::kAudio);
    const auto monitor = MakeMonitor();
    protocol_->RaiseOnline();
    // The three amounts add up to exactly 5120, so leaving out any one track would fall short and
    // raise NoData.
    Publish(video1, 2000);
    PublishReceived(video2, 2000);
    Publish(audio, 1120);
    timers_->AdvanceBy(seconds(5));
    EXPECT_TRUE(raised_.empty());
    std::ostringstream printed;
    printed << *monitor;
    // The printed total also catches bytes counted twice, which the absence of an error would not
    // show. Only the end is compared because the text before it holds an address.
    EXPECT_THAT(printed.str(), ::testing::EndsWith(", totalRtpBytesReceived=5120]"));
}

TEST_F(ExpressSubscriberMonitorTest, ATrackOfAForeignKindIsLeftOutWithAWarning) {
    video_.push_back(std::make_shared<NiceMock<MockMediaStreamTrack>>());
    // Has to exist before the monitor is made, because the warning is raised during creation.
    tavrin::test::ExpectedDebugAssertions expected;
    const auto monitor = MakeMonitor();
    EXPECT_EQ(expected.CountContaining("Unable to extract underlying media stream track"), 1u);
    // With nothing watched, every wait ends with NoData.
    for (int i = 0; i < 2; ++i) {
        protocol_->RaiseOnline();
        timers_->AdvanceBy(seconds(5));
    }
    EXPECT_EQ(raised_, (std::vector<StreamError>{StreamError::NoData, StreamError::NoData}));
}

TEST_F(ExpressSubscriberMonitorTest, ALaterReconnectionRestartsTheWait) {
    AddTrack(protocol::sdp::SdpMediaValueType::kAudio);
    const auto monitor = MakeMonitor();
    protocol_->RaiseOnline();
    timers_->AdvanceBy(seconds(2));
    // The second event comes at 2 seconds and moves the deadline from 5 to 7. The clock then stops
    // at 6.999, past the first deadline with nothing raised, and the last millisecond brings the
    // error, once.
    protocol_->RaiseOnline();
    timers_->AdvanceBy(milliseconds(4999));
    EXPECT_TRUE(raised_.empty());
    timers_->AdvanceBy(milliseconds(1));
    EXPECT_EQ(raised_, std::vector<StreamError>{StreamError::NoData});
}

TEST_F(ExpressSubscriberMonitorTest, AnEndOrTheMonitorsDestructionDuringAWaitRaisesNothing) {
    AddTrack(protocol::sdp::SdpMediaValueType::kAudio);
    auto monitor = MakeMonitor();
    protocol_->RaiseOnline();
    // Set in the middle of the wait. The 10 seconds that follow go well past the 5-second limit,
    // so a timer still running would have shown itself.
    endedInfo_->SetValue(
        EndedInfo{tavrin::kovra::StreamEndedState::EndedByPlatform, tavrin::kovra::StreamEndedReason::Failed, ""});
    timers_->AdvanceBy(seconds(10));
    EXPECT_TRUE(raised_.empty());

    // An online event after the end still starts a wait.
    protocol_->RaiseOnline();
    // Drops the test's reference while the new wait is pending; the timer must not raise an error
    // afterwards.
    monitor.reset();
    timers_->AdvanceBy(seconds(10));
    EXPECT_TRUE(raised_.empty());
    // The observable belongs to the fixture and outlives the monitor, so a subscription left
    // behind would still be counted here.
    EXPECT_EQ(endedInfo_->SubscriberCount(), 0u);
}

TEST_F(ExpressSubscriberMonitorTest, ALateSubscriberReceivesTheLatestError) {
    const auto monitor = MakeMonitor();
    protocol_->RaiseOnline();
    timers_->AdvanceBy(seconds(5));
    std::vector<StreamError> late;
    // Subscribes only after the error was raised, so the value must come from what the subject has
    // kept. The vector is declared first because the callback writes to it for as long as the
    // subscription lives.
    const auto subscription = monitor->streamErrorSubject->Subscribe(
        observable::Subscriber<StreamError, std::exception>([&](const StreamError& error) { late.push_back(error); }));
    EXPECT_EQ(late, std::vector<StreamError>{StreamError::NoData});
}

TEST_F(ExpressSubscriberMonitorTest, PrintsItsAddressAndTheRunningTotal) {
    const auto monitor = MakeMonitor();
    std::ostringstream printed;
    printed << *monitor;
    std::ostringstream expected;
    // The pointer goes through a stream here as well, so the expected address has the platform's
    // own format and need not be spelled out.
    expected << "ExpressSubscriberMonitor[this=" << monitor.get() << ", totalRtpBytesReceived=0]";
    EXPECT_EQ(printed.str(), expected.str());
}

// A timeout of a replaced timer that was already on its way must neither raise an error nor end the
// wait of the reconnection that replaced it.
TEST_F(ExpressSubscriberMonitorTest, AReplacedTimersLateTimeoutLeavesItsSuccessorAlone) {
    // Unlike the manual factory, this fake hands out its timers and can fire one that was already
    // stopped. MakeMonitor is bound to timers_, so the monitor is built by hand here.
    const auto timers = std::make_shared<ExpressFakeTimerFactory>();
    AddTrack(protocol::sdp::SdpMediaValueType::kAudio);
    const auto monitor = api::express::ExpressSubscriberMonitor::CreateExpressSubscriberMonitor(
        nullptr, stream_, protocol_, timers, disposables_, observables_, logger_);
    errors_ = monitor->streamErrorSubject->Subscribe(observable::Subscriber<StreamError, std::exception>(
        [this](const StreamError& error) { raised_.push_back(error); }));

    protocol_->RaiseOnline();
    protocol_->RaiseOnline();
    ASSERT_EQ(timers->timers.size(), 2u);
    // The factory is asked for 5,000,000 microseconds, the same 5 seconds that the other tests
    // measure with the clock.
    EXPECT_EQ(timers->timeouts[0].first, std::chrono::microseconds(5000000));
    EXPECT_TRUE(timers->timers[0]->IsStopped());
    // Forces the callback of the stopped timer, as if its timeout had been under way when the
    // second event replaced it.
    timers->timers[0]->FireEvenIfStopped();
    EXPECT_TRUE(raised_.empty());
    // The current timer must still lead to an error. Had the late timeout ended the wait, raised_
    // would stay empty here.
    timers->timers[1]->Fire();
    EXPECT_EQ(raised_, std::vector<StreamError>{StreamError::NoData});
}

}  // namespace
}  // namespace test
}  // namespace sdk
}  // namespace tavrin
