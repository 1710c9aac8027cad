/*
 * Checks the Express publisher handle and the bit-rate override publisher against mocks and fakes,
 * so that ends, ticks and stops happen just when a test asks for them. The first fixture wraps
 * handles around one shared publisher, stream, preview and recording monitor; a test ends the
 * publisher or the media through two fake observables, then looks at what the handle forwarded,
 * logged or reported. The second fixture fires fake timers by hand and compares the whole list of
 * overrides the fake stream received.
 */
#include "Api/Express/ExpressPublisher.h"
#include "Api/Kovra/BitRateOverridePublisher.h"
#include "ExpressTestDoubles.h"
#include "SdkTest/FakeWebrtcMediaStream.h"
#include "SdkTest/MockMediaStream.h"
#include "SdkTest/MockMediaStreamTrack.h"
#include "SdkTest/MockPublisher.h"
#include "SdkTest/MockRenderer.h"

#include "CommonTest/ExpectedDebugAssertions.h"
#include "CommonTest/FailureOf.h"
#include "Protocol/BitRate/BitRateOverride.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace tavrin {
namespace sdk {
namespace test {
namespace {

using ::testing::_;
using ::testing::InSequence;
using ::testing::NiceMock;
using ::testing::Return;
using ::testing::StrictMock;
using Tracks = std::vector<std::shared_ptr<tavrin::kovra::MediaStreamTrack>>;
using Reason = std::pair<tavrin::kovra::StreamEndedReason, std::string>;

class ExpressPublisherTest : public ::testing::Test {
protected:
    // Members are constructed before this body runs, so the mocks can already hand out the
    // observables and tracks. These are defaults, not expectations: a handle may ask any number of
    // times, or not at all.
    ExpressPublisherTest() {
        ON_CALL(*publisher_, GetObservableEndedInfo()).WillByDefault(Return(publisherEnded_));
        ON_CALL(*stream_, GetObservableEndedInfo()).WillByDefault(Return(streamEnded_));
        ON_CALL(*stream_, GetAudioTracks()).WillByDefault(Return(Tracks{audio_}));
        ON_CALL(*stream_, GetVideoTracks()).WillByDefault(Return(Tracks{video1_, video2_}));
    }

    // Without a stream the argument is boost::none, which the factory accepts; an engaged optional
    // holding a null pointer is a different input and is refused.
    std::shared_ptr<api::express::ExpressPublisher> MakeHandle(bool withStream = true, bool stopOnDestruction = true) {
        return api::express::ExpressPublisher::CreateExpressPublisher(
            publisher_, monitor_, stopOnDestruction, nullptr, nullptr,
            withStream ? boost::make_optional(std::shared_ptr<tavrin::kovra::MediaStream>(stream_)) : boost::none,
            std::shared_ptr<tavrin::kovra::Renderer>(preview_));
    }

    void EndPublisher(tavrin::kovra::StreamEndedReason reason, const std::string& description) {
        publisherEnded_->SetValue(tavrin::kovra::PublisherEndedInfo{true, reason, description});
    }

    const std::shared_ptr<ExpressFakeObservable<tavrin::kovra::PublisherEndedInfo>> publisherEnded_ =
        std::make_shared<ExpressFakeObservable<tavrin::kovra::PublisherEndedInfo>>();
    const std::shared_ptr<ExpressFakeObservable<tavrin::kovra::MediaStreamEndedInfo>> streamEnded_ =
        std::make_shared<ExpressFakeObservable<tavrin::kovra::MediaStreamEndedInfo>>();
    const std::shared_ptr<NiceMock<MockPublisher>> publisher_ = std::make_shared<NiceMock<MockPublisher>>();
    const std::shared_ptr<NiceMock<MockMediaStream>> stream_ = std::make_shared<NiceMock<MockMediaStream>>();
    const std::shared_ptr<NiceMock<MockRenderer>> preview_ = std::make_shared<NiceMock<MockRenderer>>();
    // Tracks are strict where the publisher, stream and preview are nice: a call no test expected,
    // such as an audio switch touching a video track, fails the test instead of passing unnoticed.
    const std::shared_ptr<StrictMock<MockMediaStreamTrack>> audio_ =
        std::make_shared<StrictMock<MockMediaStreamTrack>>();
    const std::shared_ptr<StrictMock<MockMediaStreamTrack>> video1_ =
        std::make_shared<StrictMock<MockMediaStreamTrack>>();
    const std::shared_ptr<StrictMock<MockMediaStreamTrack>> video2_ =
        std::make_shared<StrictMock<MockMediaStreamTrack>>();
    const std::shared_ptr<ExpressRecordingStreamMonitor> monitor_ = std::make_shared<ExpressRecordingStreamMonitor>();
};

TEST_F(ExpressPublisherTest, RefusesMissingCollaboratorsWithTheirMessage) {
    struct Case {
        const char* name;
        std::shared_ptr<tavrin::kovra::Publisher> publisher;
        std::shared_ptr<api::express::IStreamMonitor> monitor;
        boost::optional<std::shared_ptr<tavrin::kovra::MediaStream>> stream;
        boost::optional<std::shared_ptr<tavrin::kovra::Renderer>> preview;
        const char* message;
    };
    // Each row breaks one argument and leaves the others valid, so the message shows which check
    // refused it. For stream and preview the broken value is a null pointer inside an engaged
    // optional, not boost::none.
    const Case cases[] = {
        {"null publisher", nullptr, monitor_, boost::none, boost::none, "Publisher cannot be null"},
        {"null stream", publisher_, monitor_, std::shared_ptr<tavrin::kovra::MediaStream>(), boost::none,
         "MediaStream can be none but not null"},
        {"null preview", publisher_, monitor_, boost::none, std::shared_ptr<tavrin::kovra::Renderer>(),
         "Preview renderer can be none but not null"},
        {"null monitor", publisher_, nullptr, boost::none, boost::none, "IStreamMonitor cannot be null"},
    };
    for (const auto& c : cases) {
        const std::string failure = tavrin::test::FailureOf([&] {
            api::express::ExpressPublisher::CreateExpressPublisher(c.publisher, c.monitor, false, nullptr, nullptr,
                                                                   c.stream, c.preview);
        });
        EXPECT_THAT(failure, ::testing::HasSubstr(c.message)) << c.name;
    }
}

TEST_F(ExpressPublisherTest, ReportsThePublishersReasonOrEndedWhenTheLocalMediaEndedFirst) {
    {
        const auto handle = MakeHandle();
        // WillOnce allows a single call: the empty id after the end has to come from the handle
        // itself, as asking the publisher again would fail the test.
        EXPECT_CALL(*publisher_, GetStreamId()).WillOnce(Return("stream-1"));
        EXPECT_EQ(handle->GetStreamId(), "stream-1");
        EndPublisher(tavrin::kovra::StreamEndedReason::Capacity, "busy");
        EXPECT_EQ(handle->GetStreamId(), "");
        EXPECT_TRUE(handle->HasEnded());
    }
    {
        const auto handle = MakeHandle();
        // The media ends before the publisher does. The publisher then gives Failed, yet the
        // report says Ended, while the description stays the publisher's "gone" and not the
        // stream's "camera". The media's end alone adds no report, or there would be three.
        streamEnded_->SetValue(tavrin::kovra::MediaStreamEndedInfo{tavrin::kovra::StreamEndedState::EndedByPlatform,
                                                                   tavrin::kovra::StreamEndedReason::Failed, "camera"});
        EndPublisher(tavrin::kovra::StreamEndedReason::Failed, "gone");
    }
    const auto reports = monitor_->Reports();
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].first, api::express::StreamMonitorMetric::StreamEnded);
    EXPECT_EQ(boost::get<Reason>(reports[0].second), Reason(tavrin::kovra::StreamEndedReason::Capacity, "busy"));
    EXPECT_EQ(boost::get<Reason>(reports[1].second), Reason(tavrin::kovra::StreamEndedReason::Ended, "gone"));
}

TEST_F(ExpressPublisherTest, AnEndedPublisherOnlyLogsWhenAskedForMore) {
    const auto handle = MakeHandle();
    EndPublisher(tavrin::kovra::StreamEndedReason::Ended, "");
    tavrin::test::ExpectedDebugAssertions expected;
    // The publisher ended before these calls, so both have to stop at the handle. LimitBandwidth
    // still gives back a non-null object, so its caller need not test for an ended publisher
    // first.
    EXPECT_CALL(*publisher_, LimitBandwidth(_)).Times(0);
    EXPECT_CALL(*publisher_, SetDataQualityChangedCallback(_)).Times(0);
    const auto limit = handle->LimitBandwidth(100000);
    EXPECT_NE(limit, nullptr);
    handle->SetDataQualityChangedCallback(nullptr);
    EXPECT_EQ(expected.CountContaining("Invoking LimitBandwidth on an already ended publisher"), 1u);
    EXPECT_EQ(expected.CountContaining("Attempting to set data quality callback on an already ended publisher"), 1u);
}

TEST_F(ExpressPublisherTest, StopsThePreviewOnceThePublisherEveryTimeAndDropsTheStream) {
    const auto handle = MakeHandle();
    EXPECT_CALL(*preview_, Stop()).Times(1);
    // Once an expectation exists on Stop, even a nice mock fails a call with other arguments.
    // Clearing it after the two calls keeps a later stop, such as the "ended" of destruction, from
    // being matched against "user".
    EXPECT_CALL(*publisher_, Stop("user")).Times(2);
    EXPECT_CALL(*stream_, Stop(_)).Times(0);
    handle->Stop("user");
    handle->Stop("user");
    ::testing::Mock::VerifyAndClearExpectations(publisher_.get());

    tavrin::test::ExpectedDebugAssertions expected;
    // This handle was created with a stream, so the message proves that stopping let go of it, and
    // the expectation above that it did so without stopping the media.
    handle->EnableAudio();
    EXPECT_EQ(expected.CountContaining("Publisher has no media stream, cannot enable audio"), 1u);
}

TEST_F(ExpressPublisherTest, DestructionStopsThePublisherWithEndedUnlessDetached) {
    // Verifying between the two halves closes this count before the second handle, made without
    // stop on destruction, gets its own expectation of no call.
    EXPECT_CALL(*publisher_, Stop("ended")).Times(1);
    MakeHandle(true, true).reset();
    ::testing::Mock::VerifyAndClearExpectations(publisher_.get());
    EXPECT_CALL(*publisher_, Stop(_)).Times(0);
    MakeHandle(false, false).reset();
    ::testing::Mock::VerifyAndClearExpectations(publisher_.get());
    // Both handles are gone by now; a subscription left behind would let an observable call into a
    // destroyed handle.
    EXPECT_EQ(publisherEnded_->SubscriberCount(), 0u);
    EXPECT_EQ(streamEnded_->SubscriberCount(), 0u);
}

TEST_F(ExpressPublisherTest, TrackSwitchesReachTheirKindInOrderOrLogWithoutAStream) {
    struct Case {
        const char* name;
        void (tavrin::express::ExpressPublisher::*call)();
        std::vector<std::shared_ptr<StrictMock<MockMediaStreamTrack>>> tracks;
        bool enabled;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"EnableAudio",
         &tavrin::express::ExpressPublisher::EnableAudio,
         {audio_},
         true,
         "Publisher has no media stream, cannot enable audio"},
        {"DisableAudio",
         &tavrin::express::ExpressPublisher::DisableAudio,
         {audio_},
         false,
         "Publisher has no media stream, cannot disable audio"},
        {"EnableVideo",
         &tavrin::express::ExpressPublisher::EnableVideo,
         {video1_, video2_},
         true,
         "Publisher has no media stream, cannot enable video"},
        {"DisableVideo",
         &tavrin::express::ExpressPublisher::DisableVideo,
         {video1_, video2_},
         false,
         "Publisher has no media stream, cannot disable video"},
    };
    const auto local = MakeHandle(true);
    const auto remote = MakeHandle(false);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        {
            // The sequence covers expectations made while this object lives, so the inner block
            // confines it to one row. EnableVideo then has to reach video1_ before video2_; with
            // the single audio track it changes nothing.
            InSequence order;
            for (const auto& track : c.tracks) {
                EXPECT_CALL(*track, SetEnabled(c.enabled));
            }
        }
        ((*local).*c.call)();
        // Capture starts after the call on the handle with a stream, so the one message counted
        // belongs to the handle without.
        tavrin::test::ExpectedDebugAssertions expected;
        ((*remote).*c.call)();
        EXPECT_EQ(expected.CountContaining(c.message), 1u);
        ::testing::Mock::VerifyAndClearExpectations(audio_.get());
        ::testing::Mock::VerifyAndClearExpectations(video1_.get());
        ::testing::Mock::VerifyAndClearExpectations(video2_.get());
    }
}

TEST_F(ExpressPublisherTest, DataQualityReachesTheApplicationWithTheHandleWhileItLives) {
    // Keeps what the handle registers with the publisher. That is a wrapper, not the application's
    // callback: the publisher passes itself, while the application receives the handle.
    tavrin::kovra::Publisher::DataQualityChangedCallback inner;
    EXPECT_CALL(*publisher_, SetDataQualityChangedCallback(_)).WillOnce(::testing::SaveArg<0>(&inner));
    auto handle = MakeHandle();
    int calls = 0;
    std::shared_ptr<tavrin::express::ExpressPublisher> received;
    handle->SetDataQualityChangedCallback([&](const std::shared_ptr<tavrin::express::ExpressPublisher>& publisher,
                                              const tavrin::kovra::DataQualityStatus&,
                                              const tavrin::kovra::DataQualityReason&) {
        ++calls;
        received = publisher;
    });
    ASSERT_TRUE(inner);
    inner(publisher_, tavrin::kovra::DataQualityStatus::All, tavrin::kovra::DataQualityReason::None);
    EXPECT_EQ(received, std::static_pointer_cast<tavrin::express::ExpressPublisher>(handle));
    // This copy has to go first: while it lives, resetting handle would not destroy the publisher
    // handle.
    received.reset();
    handle.reset();
    // The wrapper outlives the handle here. It must not own the handle, or this call would still
    // reach the application and raise the count to 2.
    inner(publisher_, tavrin::kovra::DataQualityStatus::NoData, tavrin::kovra::DataQualityReason::None);
    EXPECT_EQ(calls, 1);
}

class ExpressBitRateOverrideTest : public ::testing::Test {
protected:
    std::vector<protocol::bitrate::BitRateOverride> Overrides() const { return stream_->Overrides(); }
    // The tests expect a default override, with no BitsPerSecond assigned, as the withdrawal of a
    // limit; this builds the other kind.
    static protocol::bitrate::BitRateOverride Limit(uint64_t value) {
        protocol::bitrate::BitRateOverride bitRateOverride;
        bitRateOverride.BitsPerSecond = value;
        return bitRateOverride;
    }

    const std::shared_ptr<FakeWebrtcStream> stream_ = std::make_shared<FakeWebrtcStream>();
    const std::shared_ptr<ExpressFakeTimerFactory> timers_ = std::make_shared<ExpressFakeTimerFactory>();
};

TEST_F(ExpressBitRateOverrideTest, RepublishesTheLimitEachTickAndWithdrawsItOnDestruction) {
    auto override =
        std::make_unique<api::kovra::BitRateOverridePublisher>(system::BitsPerSecond(500000), stream_, timers_);
    ASSERT_EQ(timers_->timers.size(), 1u);
    EXPECT_EQ(timers_->timeouts[0], std::make_pair(std::chrono::microseconds(0), std::chrono::microseconds(2000000)));
    EXPECT_EQ(timers_->timers[0]->Starts(), 1u);
    // Two ticks give two equal limits, so creation sends nothing by itself. The reset adds the
    // empty override and the tick after it adds nothing: three entries in all.
    timers_->timers[0]->Fire();
    timers_->timers[0]->Fire();
    override.reset();
    timers_->timers[0]->Fire();
    EXPECT_EQ(Overrides(), (std::vector<protocol::bitrate::BitRateOverride>{Limit(500000), Limit(500000),
                                                                            protocol::bitrate::BitRateOverride()}));
}

TEST_F(ExpressBitRateOverrideTest, AGoneStreamGetsNothing) {
    std::weak_ptr<webrtc::IStream> gone;
    {
        // The end of the block drops the sole owner, so the override publisher starts with an
        // already expired reference.
        const auto stream = std::make_shared<FakeWebrtcStream>();
        gone = stream;
    }
    auto override = std::make_unique<api::kovra::BitRateOverridePublisher>(system::BitsPerSecond(1), gone, timers_);
    // Tick and destruction both have to cope with the expired stream, and the timer has to be
    // stopped even with nobody left to receive the withdrawal.
    timers_->timers[0]->Fire();
    override.reset();
    EXPECT_TRUE(timers_->timers[0]->IsStopped());
}

// The timer's stop is reported on its own thread, which the destructor occupies: waiting for it there
// would take the full 15 s.
TEST_F(ExpressBitRateOverrideTest, DestroyedOnItsTimersThreadItWithdrawsTheLimitAtOnce) {
    auto override = std::make_shared<std::unique_ptr<api::kovra::BitRateOverridePublisher>>(
        std::make_unique<api::kovra::BitRateOverridePublisher>(system::BitsPerSecond(300000), stream_, timers_));
    // Added after the publisher's own handler, so one Fire first sends the limit and then destroys
    // the publisher; the expected list depends on that order.
    timers_->timers[0]->RegisterTimeoutHandler(
        [override](const std::shared_ptr<environment::ITimer>&) { override->reset(); });
    const auto start = std::chrono::steady_clock::now();
    timers_->timers[0]->Fire();
    // Five seconds leaves a slow machine room and still lies well under the full wait.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_EQ(*override, nullptr);
    EXPECT_EQ(Overrides(),
              (std::vector<protocol::bitrate::BitRateOverride>{Limit(300000), protocol::bitrate::BitRateOverride()}));
}

}  // namespace
}  // namespace test
}  // namespace sdk
}  // namespace tavrin
