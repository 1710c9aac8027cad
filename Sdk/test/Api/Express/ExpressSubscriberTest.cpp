/*
 * Drives subscriptions over a mocked media stream and checks construction, stop order, track
 * switching, query forwarding, and the decorators that stop a subscription for lack of data or
 * keep it alive through its renderer. The fixture joins a NiceMock stream to a fake observable for
 * the stream's end, a recording monitor and timers advanced by hand, so events happen when a test
 * raises them. A test raises a signal through one of these doubles and reads the effect on
 * another, often as calls to Stop or SetEnabled. Where a test has several phases on the shared
 * stream, it verifies and clears the mock between them, so that one phase's expectations can't
 * judge the calls of the next.
 */
#include "Api/Express/ExpressSubscriber.h"
#include "Api/Express/ExpressSubscriberMonitor.h"
#include "Api/Express/MonitoredExpressSubscriber.h"
#include "Api/Express/MonitoredExpressSubscriberFactory.h"
#include "Api/Express/RendererWithExpressSubscriberReference.h"
#include "ExpressTestDoubles.h"
#include "SdkTest/MockMediaStream.h"
#include "SdkTest/MockMediaStreamTrack.h"
#include "SdkTest/MockRenderer.h"

#include "Common/Logging/Logger.h"
#include "Common/Observable/ObservableFactory.h"
#include "Common/Observable/ObservableUtilities.h"
#include "CommonTest/FailureOf.h"
#include "CommonTest/ManualTimerFactory.h"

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
using EndedInfo = tavrin::kovra::MediaStreamEndedInfo;
using Tracks = std::vector<std::shared_ptr<tavrin::kovra::MediaStreamTrack>>;

class ExpressSubscriberTest : public ::testing::Test {
protected:
    // These are default actions, not expectations: a later ON_CALL in a test overrides them, and
    // calls that a test doesn't mention stay quiet on the NiceMock. The members have their
    // initialisers, so they already exist when this body uses them.
    ExpressSubscriberTest() {
        ON_CALL(*stream_, GetObservableEndedInfo()).WillByDefault(Return(endedInfo_));
        ON_CALL(*stream_, GetAudioTracks()).WillByDefault(Return(Tracks{}));
        ON_CALL(*stream_, GetVideoTracks()).WillByDefault(Return(Tracks{}));
    }

    // With boost::none the subscriber has no renderer at all. That differs from an optional that
    // holds a null pointer, which the constructor refuses.
    std::shared_ptr<api::express::ExpressSubscriber> MakeSubscriber(
        boost::optional<std::shared_ptr<tavrin::kovra::Renderer>> renderer = boost::none) {
        return std::make_shared<api::express::ExpressSubscriber>(stream_, monitor_, logger_, nullptr,
                                                                 std::move(renderer));
    }

    // A data monitor over the stream, whose errors the test raises itself.
    std::shared_ptr<api::express::ExpressSubscriberMonitor> MakeDataMonitor(
        const std::shared_ptr<tavrin::express::ExpressSubscriber>& subscriber) {
        // The disposable and observable factories are the real ones; time comes from timers_, so
        // the monitor's clock moves when a test advances it.
        const auto disposables = std::make_shared<const disposable::DisposableFactory>();
        const auto observables = std::make_shared<const observable::ObservableFactory>(
            std::make_shared<const observable::ObservableUtilities>(disposables), disposables);
        return api::express::ExpressSubscriberMonitor::CreateExpressSubscriberMonitor(
            subscriber, stream_, protocol_, timers_, disposables, observables, logger_);
    }

    const std::shared_ptr<ExpressFakeObservable<EndedInfo>> endedInfo_ =
        std::make_shared<ExpressFakeObservable<EndedInfo>>();
    const std::shared_ptr<NiceMock<MockMediaStream>> stream_ = std::make_shared<NiceMock<MockMediaStream>>();
    const std::shared_ptr<ExpressRecordingStreamMonitor> monitor_ = std::make_shared<ExpressRecordingStreamMonitor>();
    const std::shared_ptr<logging::Logger> logger_ = std::make_shared<logging::Logger>("Express", boost::none, false);
    const std::shared_ptr<ExpressFakeProtocol> protocol_ = std::make_shared<ExpressFakeProtocol>();
    const std::shared_ptr<tavrin::test::ManualTimerFactory> timers_ =
        std::make_shared<tavrin::test::ManualTimerFactory>();
};

TEST_F(ExpressSubscriberTest, RefusesMissingCollaboratorsWithTheirMessage) {
    struct Case {
        const char* name;
        std::shared_ptr<tavrin::kovra::MediaStream> stream;
        std::shared_ptr<api::express::IStreamMonitor> monitor;
        boost::optional<std::shared_ptr<tavrin::kovra::Renderer>> renderer;
        const char* message;
    };
    const Case cases[] = {
        {"null stream", nullptr, monitor_, boost::none, "MediaStream cannot be null"},
        {"null monitor", stream_, nullptr, boost::none, "IMonitor cannot be null"},
        {"present but null renderer", stream_, monitor_, std::shared_ptr<tavrin::kovra::Renderer>(),
         "Renderer can be none but not null"},
    };
    for (const auto& c : cases) {
        // The subscriber is a local of the lambda, so even a construction that went through would
        // be destroyed again before the text is compared. HasSubstr lets the failure text carry
        // more than the bare message.
        const std::string failure = tavrin::test::FailureOf(
            [&] { api::express::ExpressSubscriber subscriber(c.stream, c.monitor, logger_, nullptr, c.renderer); });
        EXPECT_THAT(failure, ::testing::HasSubstr(c.message)) << c.name;
    }
    // A refused construction must leave no callback on the stream's end, because that callback
    // would belong to an object that never came to exist.
    EXPECT_EQ(endedInfo_->SubscriberCount(), 0u);
}

TEST_F(ExpressSubscriberTest, ReportsEveryEndOfTheStreamToTheMonitorAlsoAfterAStop) {
    const auto subscriber = MakeSubscriber();
    endedInfo_->SetValue(EndedInfo{tavrin::kovra::StreamEndedState::EndedByPlatform,
                                   tavrin::kovra::StreamEndedReason::Capacity, "no room"});
    // Stop leaves the subscription to the stream's end in place, so the value set next must still
    // be reported.
    subscriber->Stop("user");
    // The state is NotEnded this time, yet a report is expected: the state doesn't filter what
    // reaches the monitor.
    endedInfo_->SetValue(
        EndedInfo{tavrin::kovra::StreamEndedState::NotEnded, tavrin::kovra::StreamEndedReason::Ended, "again"});

    const auto reports = monitor_->Reports();
    // This has to be an assertion that ends the test, since the lines below index into the vector.
    ASSERT_EQ(reports.size(), 2u);
    using Reason = std::pair<tavrin::kovra::StreamEndedReason, std::string>;
    EXPECT_EQ(reports[0].first, api::express::StreamMonitorMetric::StreamEnded);
    // boost::get throws when the variant holds another type, so this checks the stored type as
    // well as the reason and its description.
    EXPECT_EQ(boost::get<Reason>(reports[0].second), Reason(tavrin::kovra::StreamEndedReason::Capacity, "no room"));
    EXPECT_EQ(boost::get<Reason>(reports[1].second), Reason(tavrin::kovra::StreamEndedReason::Ended, "again"));
}

// Stops aren't merged: two calls to Stop and the destruction give three pairs of renderer and
// stream stops. The StrictMock renderer also fails the test on any call beyond the expected ones.
TEST_F(ExpressSubscriberTest, StopsTheRendererThenTheStreamOnEveryStopAndOnceMoreWhenDestroyed) {
    const auto renderer = std::make_shared<StrictMock<MockRenderer>>();
    auto subscriber = MakeSubscriber(std::shared_ptr<tavrin::kovra::Renderer>(renderer));
    {
        // The sequence binds the expectations created in this scope. They keep their order after
        // the block closes, so the calls themselves can come later.
        InSequence order;
        EXPECT_CALL(*renderer, Stop());
        EXPECT_CALL(*stream_, Stop("user"));
        EXPECT_CALL(*renderer, Stop());
        EXPECT_CALL(*stream_, Stop("user"));
        EXPECT_CALL(*renderer, Stop());
        // The destructor has no reason to pass on, so the stream gets an empty one.
        EXPECT_CALL(*stream_, Stop(""));
    }
    subscriber->Stop("user");
    subscriber->Stop("user");
    // This is the sole handle to the subscriber, so the reset runs the destructor and with it the
    // last pair of stops.
    subscriber.reset();
    // The subscription to the stream's end went with the handle.
    EXPECT_EQ(endedInfo_->SubscriberCount(), 0u);
}

TEST_F(ExpressSubscriberTest, TrackSwitchesReachEveryTrackOfTheirKindOnly) {
    const auto audio = std::make_shared<StrictMock<MockMediaStreamTrack>>();
    const auto video1 = std::make_shared<StrictMock<MockMediaStreamTrack>>();
    const auto video2 = std::make_shared<StrictMock<MockMediaStreamTrack>>();
    // These override the empty lists from the fixture's constructor. Two video tracks are used so
    // that a switch that stopped after the first one would show.
    ON_CALL(*stream_, GetAudioTracks()).WillByDefault(Return(Tracks{audio}));
    ON_CALL(*stream_, GetVideoTracks()).WillByDefault(Return(Tracks{video1, video2}));
    const auto subscriber = MakeSubscriber();

    struct Case {
        const char* name;
        std::function<void()> call;
        std::vector<std::shared_ptr<StrictMock<MockMediaStreamTrack>>> tracks;
        bool enabled;
    };
    const std::vector<Case> cases = {
        {"EnableAudio", [&] { subscriber->EnableAudio(); }, {audio}, true},
        {"DisableAudio", [&] { subscriber->DisableAudio(); }, {audio}, false},
        {"EnableVideo", [&] { subscriber->EnableVideo(); }, {video1, video2}, true},
        {"DisableVideo", [&] { subscriber->DisableVideo(); }, {video1, video2}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh sequence for each case: EnableVideo, for example, must reach video1 before
        // video2.
        InSequence order;
        for (const auto& track : c.tracks) {
            // Tracks of the other kind get no expectation, and as StrictMocks they fail on a call.
            // DisableAudio must therefore call SetEnabled(false) on audio and leave both video
            // tracks alone.
            EXPECT_CALL(*track, SetEnabled(c.enabled));
        }
        c.call();
        ::testing::Mock::VerifyAndClearExpectations(audio.get());
        ::testing::Mock::VerifyAndClearExpectations(video1.get());
        ::testing::Mock::VerifyAndClearExpectations(video2.get());
    }
}

TEST_F(ExpressSubscriberTest, ForwardsQueriesToTheStream) {
    const auto subscriber = MakeSubscriber();
    // The two answers are used up in order. They show how the stream's state becomes a bool:
    // NotEnded gives false, EndedByStop gives true.
    EXPECT_CALL(*stream_, HasEnded())
        .WillOnce(Return(tavrin::kovra::StreamEndedState::NotEnded))
        .WillOnce(Return(tavrin::kovra::StreamEndedState::EndedByStop));
    EXPECT_FALSE(subscriber->HasEnded());
    EXPECT_TRUE(subscriber->HasEnded());
    const auto renderer = std::make_shared<NiceMock<MockRenderer>>();
    EXPECT_CALL(*stream_, CreateRenderer()).WillOnce(Return(renderer));
    EXPECT_EQ(subscriber->CreateRenderer(), renderer);
}

TEST_F(ExpressSubscriberTest, MonitoredSubscriberStopsWithCustomNoDataOnlyOnNoData) {
    const auto inner = MakeSubscriber();
    const auto dataMonitor = MakeDataMonitor(inner);
    auto monitored = api::express::MonitoredExpressSubscriber::CreateMonitoredExpressSubscriber(inner, dataMonitor);

    // Without an explicit count of zero, the NiceMock would accept an unwanted Stop in silence.
    EXPECT_CALL(*stream_, Stop(_)).Times(0);
    // The cast makes a value that counts as an error other than NoData, so the decorator has to
    // look at the error and not just at its arrival.
    dataMonitor->streamErrorSubject->OnNext(static_cast<api::express::StreamError>(7));
    ::testing::Mock::VerifyAndClearExpectations(stream_.get());

    EXPECT_CALL(*stream_, Stop("custom-no-data"));
    dataMonitor->streamErrorSubject->OnNext(api::express::StreamError::NoData);
    ::testing::Mock::VerifyAndClearExpectations(stream_.get());

    // Once the decorator is gone, an error stops nothing.
    monitored.reset();
    // The test still holds the inner subscriber and the data monitor, so the subject can still
    // emit and the stream could still be stopped. That nothing happens must come from the
    // decorator having given up its subscription.
    EXPECT_CALL(*stream_, Stop("custom-no-data")).Times(0);
    dataMonitor->streamErrorSubject->OnNext(api::express::StreamError::NoData);
    ::testing::Mock::VerifyAndClearExpectations(stream_.get());
}

TEST_F(ExpressSubscriberTest, MonitoredSubscriberForwardsStop) {
    const auto inner = MakeSubscriber();
    const auto monitored =
        api::express::MonitoredExpressSubscriber::CreateMonitoredExpressSubscriber(inner, MakeDataMonitor(inner));
    // Clearing this expectation after the call matters: the subscriber stops the stream again with
    // an empty reason when destroyed, and gmock fails an unmatched argument, even on a NiceMock,
    // while Stop has expectations.
    EXPECT_CALL(*stream_, Stop("user"));
    monitored->Stop("user");
    ::testing::Mock::VerifyAndClearExpectations(stream_.get());
}

TEST_F(ExpressSubscriberTest, SilenceAfterAReconnectionStopsTheMonitoredSubscriberWithCustomNoData) {
    // The factory gets the same timers_ that the test advances, so this covers the whole path from
    // the protocol's online event through the monitor's timeout to the stream.
    api::express::MonitoredExpressSubscriberFactory factory(
        timers_, std::make_shared<const disposable::DisposableFactory>(),
        std::make_shared<const observable::ObservableFactory>(
            std::make_shared<const observable::ObservableUtilities>(
                std::make_shared<const disposable::DisposableFactory>()),
            std::make_shared<const disposable::DisposableFactory>()),
        logger_);
    // The inner subscriber is passed as a temporary, so the test keeps no handle to it. The
    // returned object has to stay alive through the advance, since a destroyed decorator stops
    // nothing.
    const auto subscriber = factory.CreateMonitoredExpressSubscriber(MakeSubscriber(), stream_, protocol_);

    protocol_->RaiseOnline();
    EXPECT_CALL(*stream_, Stop("custom-no-data"));
    timers_->AdvanceBy(std::chrono::seconds(5));
    ::testing::Mock::VerifyAndClearExpectations(stream_.get());
}

TEST_F(ExpressSubscriberTest, RendererDecoratorKeepsTheSubscriptionAndStandsInForTheInnerRenderer) {
    const auto inner = std::make_shared<NiceMock<MockRenderer>>();
    tavrin::kovra::Renderer::DataQualityChangedCallback innerCallback;
    // Saves the callback that the decorator installs on the inner renderer, so that the test can
    // play the inner renderer later. WillOnce also demands that it is installed exactly once.
    EXPECT_CALL(*inner, SetDataQualityChangedCallback(_)).WillOnce(::testing::SaveArg<0>(&innerCallback));

    auto renderer = std::make_shared<api::express::RendererWithExpressSubscriberReference>(
        inner, MakeSubscriber(std::shared_ptr<tavrin::kovra::Renderer>(inner)));
    std::shared_ptr<tavrin::kovra::Renderer> received;
    renderer->SetDataQualityChangedCallback([&](const std::shared_ptr<tavrin::kovra::Renderer>& r,
                                                const tavrin::kovra::DataQualityStatus&,
                                                const tavrin::kovra::DataQualityReason&) { received = r; });
    ASSERT_TRUE(innerCallback);
    // The inner renderer reports itself as the source; the application must be given the decorator
    // instead, or it would hold a renderer that doesn't keep the subscription.
    innerCallback(inner, tavrin::kovra::DataQualityStatus::NoData, tavrin::kovra::DataQualityReason::None);
    EXPECT_EQ(received, std::static_pointer_cast<tavrin::kovra::Renderer>(renderer));

    // The application dropped the subscriber long ago; the renderer alone keeps the stream, until it goes too.
    EXPECT_CALL(*stream_, Stop("")).Times(1);
    // The received pointer is a strong reference too, so both must be reset before the decorator
    // can go. The weak pointer then proves that the saved inner callback doesn't keep it alive.
    std::weak_ptr<tavrin::kovra::Renderer> weakRenderer = renderer;
    renderer.reset();
    received.reset();
    EXPECT_TRUE(weakRenderer.expired());
    ::testing::Mock::VerifyAndClearExpectations(stream_.get());

    // A late report from the inner renderer reaches nobody.
    innerCallback(inner, tavrin::kovra::DataQualityStatus::All, tavrin::kovra::DataQualityReason::None);
    // The pointer was reset above, so null here means that the application's callback didn't run
    // again.
    EXPECT_EQ(received, nullptr);
}

}  // namespace
}  // namespace test
}  // namespace sdk
}  // namespace tavrin
