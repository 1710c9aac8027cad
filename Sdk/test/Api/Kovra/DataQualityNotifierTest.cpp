/*
 * Exercises the chain that turns stream events into quality reports, from the single track up to
 * the built whole. Per-track notifiers translate limitation reasons, an aggregator merges the
 * tracks, and optional decorators delay the start or hold back short-lived changes. Lower layers
 * are replaced by a fake notifier triggered by hand, and the builder tests at the end publish on
 * in-process streams instead. Time moves only when a test advances the manual timers, so a
 * deadline can be checked one millisecond before and exactly when it falls. The fixtures gather
 * what a notifier reports in one shared list, which the tests compare in order.
 */
#include "Api/Kovra/DataQualityNotifier.h"
#include "Api/Kovra/DataQualityNotifierAggregator.h"
#include "Api/Kovra/DataQualityNotifierBuilderFactory.h"
#include "Api/Kovra/DelayedStartingDataQualityNotifier.h"
#include "Api/Kovra/HystereticDataQualityNotifier.h"
#include "Api/Kovra/PublisherBitRateLimitationReasonTranslationStrategy.h"
#include "Api/Kovra/SubscriberBitRateLimitationReasonTranslationStrategy.h"

#include "CommonTest/ExpectedDebugAssertions.h"
#include "CommonTest/FailureOf.h"
#include "WebrtcTest/StreamTestServices.h"

#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/ManualTimerFactory.h"
#include "CommonTest/SettableTimeProvider.h"

#include "Common/System/TavrinException.h"
#include "Webrtc/IStreamOrigin.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using tavrin::kovra::DataQualityReason;
using tavrin::kovra::DataQualityStatus;
using tavrin::protocol::rtcp::TavrinTemporaryMaximumMediaStreamBitRateNotification;
using tavrin::protocol::rtcp::parsing::RtcpTemporaryMaximumMediaStreamBitRateLimitationReason;
using tavrin::protocol::sdp::SdpMediaValueType;
using tavrin::sdk::api::kovra::DataQualityInfo;
using tavrin::sdk::api::kovra::DataQualityInfoBuilderFactory;
using tavrin::sdk::api::kovra::DataQualityNotifier;
using tavrin::sdk::api::kovra::DataQualityNotifierAggregator;
using tavrin::sdk::api::kovra::DataQualityNotifierBuilderFactory;
using tavrin::sdk::api::kovra::DelayedStartingDataQualityNotifier;
using tavrin::sdk::api::kovra::HystereticDataQualityNotifier;
using tavrin::sdk::api::kovra::IDataQualityNotifier;
using tavrin::sdk::api::kovra::PublisherBitRateLimitationReasonTranslationStrategy;
using tavrin::sdk::api::kovra::SubscriberBitRateLimitationReasonTranslationStrategy;
using tavrin::webrtc::StreamDataState;
using Reason = RtcpTemporaryMaximumMediaStreamBitRateLimitationReason;
using std::chrono::milliseconds;

using tavrin::test::FailureOf;

// Builds a limitation message in which only the reason varies. The source and bit rate are fixed,
// so differences between reports in these tests come from the reason alone.
TavrinTemporaryMaximumMediaStreamBitRateNotification Limited(Reason reason) {
    TavrinTemporaryMaximumMediaStreamBitRateNotification notification;
    notification.MediaSsrc = 7;
    notification.BitRateBitsPerSecond = 300000;
    notification.Reason = reason;
    return notification;
}

// A notifier the test triggers, as the per-track notifiers trigger the decorators above them.
class FakeNotifier : public IDataQualityNotifier {
public:
    explicit FakeNotifier(const std::shared_ptr<const tavrin::event::EventHandlerFactory>& factory)
        : event_(factory->CreateEventHandler<DataQualityChangedEvent>()) {}
    // States are kept in order and limitations are merely counted, which is enough to show that a
    // decorator forwards stream events to the notifier it wraps. Neither call raises the changed
    // event; that takes Report.
    void OnStreamDataStateChanged(const StreamDataState& state) override { states.push_back(state); }
    void OnBitRateLimitationChanged(const TavrinTemporaryMaximumMediaStreamBitRateNotification&) override {
        ++limitations;
    }
    // Listeners are held by the event itself, so ListenerCount shows whether a decorator above has
    // removed its own when it is destroyed.
    std::unique_ptr<tavrin::disposable::IDisposable> RegisterDataQualityChangedHandler(
        const DataQualityChangedEvent::InternalDelegateType& handler) override {
        return event_->AddListener(handler, "");
    }
    // Hands the pair to the listeners as given, without comparing it to the previous one. Repeated
    // values therefore reach the decorator under test, which has to deal with them itself.
    void Report(DataQualityStatus status, DataQualityReason reason) {
        event_->Trigger(DataQualityInfo{status, reason});
    }
    uint64_t ListenerCount() const { return event_->GetListenerCount(); }

    std::vector<StreamDataState> states;
    int limitations = 0;

private:
    std::shared_ptr<DataQualityChangedEvent> event_;
};

class DataQualityTest : public ::testing::Test {
protected:
    // Appends what the notifier reports to reported_. The handler captures the fixture, and the
    // caller must keep the returned registration for as long as it wants reports. Several
    // notifiers may be recorded at once, and their values then mix in the same list, so a test
    // that switches notifiers drops the old registration.
    std::unique_ptr<tavrin::disposable::IDisposable> Record(IDataQualityNotifier& notifier) {
        return notifier.RegisterDataQualityChangedHandler([this](const DataQualityInfo& info) {
            reported_.push_back(info);
            return true;
        });
    }
    std::shared_ptr<FakeNotifier> NewFake() { return std::make_shared<FakeNotifier>(events_); }

    // Declaration order matters in this fixture: events_ is built from disposables_, and
    // dispatcher_ from timers_, so each source must stand before its user.
    std::shared_ptr<tavrin::disposable::DisposableFactory> disposables_ =
        std::make_shared<tavrin::disposable::DisposableFactory>();
    std::shared_ptr<tavrin::event::EventHandlerFactory> events_ =
        std::make_shared<tavrin::event::EventHandlerFactory>(disposables_);
    // Runs dispatched work at once on the calling thread; its timers fire when the test advances them.
    std::shared_ptr<tavrin::test::ManualTimerFactory> timers_ = std::make_shared<tavrin::test::ManualTimerFactory>();
    std::shared_ptr<tavrin::threading::ThreadsafeDispatcher> dispatcher_ =
        std::make_shared<tavrin::threading::ThreadsafeDispatcher>(timers_);
    std::shared_ptr<tavrin::test::SettableTimeProvider> clock_ = std::make_shared<tavrin::test::SettableTimeProvider>();
    std::shared_ptr<tavrin::logging::Logger> logger_ =
        std::make_shared<tavrin::logging::Logger>("DataQualityTest", boost::none, false);
    // Filled by the handlers that Record registers, in order of arrival. Tests that start a second
    // phase clear it first.
    std::vector<DataQualityInfo> reported_;
};

const DataQualityInfo kAllNone{DataQualityStatus::All, DataQualityReason::None};
const DataQualityInfo kNoDataNone{DataQualityStatus::NoData, DataQualityReason::None};

// The subscriber side maps each reason to its namesake. The publisher side folds DownloadLimited
// into NetworkLimited and PublisherLimited into UploadLimited, so five incoming reasons leave
// three distinct results.
TEST(BitRateLimitationReasonTranslationTest, SubscribersSeeEveryReasonAndPublishersFoldTwo) {
    struct Case {
        Reason reason;
        DataQualityReason subscriber;
        DataQualityReason publisher;
    };
    const Case cases[] = {
        {Reason::None, DataQualityReason::None, DataQualityReason::None},
        {Reason::UploadLimited, DataQualityReason::UploadLimited, DataQualityReason::UploadLimited},
        {Reason::DownloadLimited, DataQualityReason::DownloadLimited, DataQualityReason::NetworkLimited},
        {Reason::PublisherLimited, DataQualityReason::PublisherLimited, DataQualityReason::UploadLimited},
        {Reason::NetworkLimited, DataQualityReason::NetworkLimited, DataQualityReason::NetworkLimited},
    };
    const SubscriberBitRateLimitationReasonTranslationStrategy subscriber;
    const PublisherBitRateLimitationReasonTranslationStrategy publisher;
    for (const auto& testCase : cases) {
        EXPECT_EQ(subscriber.GetFrom(testCase.reason), testCase.subscriber) << testCase.reason;
        EXPECT_EQ(publisher.GetFrom(testCase.reason), testCase.publisher) << testCase.reason;
    }
    tavrin::test::CapturingLogSink log;
    // The two strategies have different types, so both pointers are cast to the interface; a
    // braced list needs one common element type to be looped over.
    for (const tavrin::sdk::api::kovra::IBitRateLimitationReasonTranslationStrategy* strategy :
         {static_cast<const tavrin::sdk::api::kovra::IBitRateLimitationReasonTranslationStrategy*>(&subscriber),
          static_cast<const tavrin::sdk::api::kovra::IBitRateLimitationReasonTranslationStrategy*>(&publisher)}) {
        // From the wire: reported, read as no limitation, never thrown.
        const tavrin::test::ExpectedDebugAssertions expected;
        EXPECT_EQ(strategy->GetFrom(static_cast<Reason>(7)), DataQualityReason::None);
        // The expectation object is created anew in each pass, so the count of 1 applies to each
        // strategy separately and not to both together.
        EXPECT_EQ(expected.CountContaining("Unknown bit rate limitation reason [[Unknown "
                                           "tavrin::protocol::rtcp::parsing::"
                                           "RtcpTemporaryMaximumMediaStreamBitRateLimitationReason=7]]"),
                  1u);
    }
}

// A limitation that arrives before the first data state is stored without a report, because the
// track has no status to pair it with yet. The first data state then goes out together with the
// stored reason.
TEST_F(DataQualityTest, ATrackReportsEachChangeOnceAndHoldsTheReasonUntilItsFirstDataState) {
    auto notifier = std::make_shared<DataQualityNotifier>(
        std::make_shared<SubscriberBitRateLimitationReasonTranslationStrategy>(), dispatcher_, events_, logger_);
    auto registration = Record(*notifier);
    notifier->OnBitRateLimitationChanged(Limited(Reason::DownloadLimited));
    EXPECT_TRUE(reported_.empty());
    // Of these five states only the first, third and fifth differ from the one before. They yield
    // All, NoData and All, each still carrying DownloadLimited because the reason outlives a
    // change of state.
    for (const auto state : {StreamDataState::kData, StreamDataState::kData, StreamDataState::kNone,
                             StreamDataState::kNone, StreamDataState::kData}) {
        notifier->OnStreamDataStateChanged(state);
    }
    notifier->OnBitRateLimitationChanged(Limited(Reason::DownloadLimited));  // no change
    // Clearing the reason is a change in its own right, so it gives a fourth report although the
    // data state stays the same.
    notifier->OnBitRateLimitationChanged(Limited(Reason::None));
    const std::vector<DataQualityInfo> expected = {
        {DataQualityStatus::All, DataQualityReason::DownloadLimited},
        {DataQualityStatus::NoData, DataQualityReason::DownloadLimited},
        {DataQualityStatus::All, DataQualityReason::DownloadLimited},
        kAllNone,
    };
    EXPECT_EQ(reported_, expected);

    tavrin::test::CapturingLogSink log;
    // A state outside the enum fails with an exception, unlike an unknown limitation reason, which
    // is read as None. The size check afterwards shows that the failed call reported nothing.
    EXPECT_NE(FailureOf([&] {
                  notifier->OnStreamDataStateChanged(static_cast<StreamDataState>(5));
              }).find("Unknown stream data state received [[Unknown tavrin::webrtc::StreamDataState=5]]"),
              std::string::npos);
    EXPECT_EQ(reported_.size(), expected.size());
}

// Duplicates are judged after translation, not on the incoming reason. DownloadLimited becomes
// NetworkLimited, so the NetworkLimited that follows changes nothing and is dropped.
// PublisherLimited then becomes UploadLimited and is reported, giving three reports from four
// events.
TEST_F(DataQualityTest, APublisherTrackReportsDownloadAndNetworkLimitsAsOne) {
    auto notifier = std::make_shared<DataQualityNotifier>(
        std::make_shared<PublisherBitRateLimitationReasonTranslationStrategy>(), dispatcher_, events_, logger_);
    auto registration = Record(*notifier);
    notifier->OnStreamDataStateChanged(StreamDataState::kData);
    notifier->OnBitRateLimitationChanged(Limited(Reason::DownloadLimited));
    notifier->OnBitRateLimitationChanged(Limited(Reason::NetworkLimited));
    notifier->OnBitRateLimitationChanged(Limited(Reason::PublisherLimited));
    const std::vector<DataQualityInfo> expected = {
        kAllNone,
        {DataQualityStatus::All, DataQualityReason::NetworkLimited},
        {DataQualityStatus::All, DataQualityReason::UploadLimited},
    };
    EXPECT_EQ(reported_, expected);
}

TEST_F(DataQualityTest, TheAggregatorReportsTheCombinationOfItsTracksWhenItChanges) {
    auto audio = NewFake();
    auto video = NewFake();
    // The aggregator receives each track's notifier with its media kind, since the kind decides
    // what that track's data adds to the combined status.
    auto aggregator = DataQualityNotifierAggregator::CreateDataQualityNotifierAggregator(
        {{SdpMediaValueType::kAudio, audio}, {SdpMediaValueType::kVideo, video}},
        std::make_shared<DataQualityInfoBuilderFactory>(), dispatcher_, disposables_, events_);
    auto registration = Record(*aggregator);
    // Both tracks report NoData without a reason, which equals the combination of having no data
    // at all. The aggregator sees no change from its starting value and stays silent.
    audio->Report(DataQualityStatus::NoData, DataQualityReason::None);
    video->Report(DataQualityStatus::NoData, DataQualityReason::None);
    EXPECT_TRUE(reported_.empty());
    // Traced through: audio data alone gives AudioOnly, video data raises it to All, and losing
    // video brings it back to AudioOnly with the reason NetworkLimited taken from the video track.
    // The last audio report repeats what that track already said.
    audio->Report(DataQualityStatus::All, DataQualityReason::None);
    video->Report(DataQualityStatus::All, DataQualityReason::None);
    video->Report(DataQualityStatus::NoData, DataQualityReason::NetworkLimited);
    audio->Report(DataQualityStatus::All, DataQualityReason::None);  // the combination stays
    const std::vector<DataQualityInfo> expected = {
        {DataQualityStatus::AudioOnly, DataQualityReason::None},
        kAllNone,
        {DataQualityStatus::AudioOnly, DataQualityReason::NetworkLimited},
    };
    EXPECT_EQ(reported_, expected);

    tavrin::test::CapturingLogSink log;
    // The aggregator's input is the events of its child notifiers, so the stream callbacks it
    // inherits from the interface are refused with an exception. Stream events have to be
    // delivered to the per-track notifiers instead.
    EXPECT_NE(FailureOf([&] {
                  aggregator->OnStreamDataStateChanged(StreamDataState::kData);
              }).find("OnStreamDataStateChanged should never be called"),
              std::string::npos);
    EXPECT_NE(FailureOf([&] {
                  aggregator->OnBitRateLimitationChanged(Limited(Reason::None));
              }).find("OnBitRateLimitationChanged should never be called"),
              std::string::npos);
    // Gone, it leaves its tracks' notifiers without its listeners.
    registration.reset();
    // Both counts must fall to zero here. The fakes outlive the aggregator, and a listener left
    // behind would be called for an object that is gone.
    aggregator.reset();
    EXPECT_EQ(audio->ListenerCount(), 0u);
    EXPECT_EQ(video->ListenerCount(), 0u);
}

// Tracks are combined by kind and not counted, so two audio tracks still give AudioOnly. When the
// second one reports NoData, the first keeps the status up while the reason rises from
// UploadLimited to PublisherLimited. A track without data can thus still decide the reason.
TEST_F(DataQualityTest, TwoTracksOfOneKindCountOnceAndTheLargerReasonWins) {
    auto first = NewFake();
    auto second = NewFake();
    auto aggregator = DataQualityNotifierAggregator::CreateDataQualityNotifierAggregator(
        {{SdpMediaValueType::kAudio, first}, {SdpMediaValueType::kAudio, second}},
        std::make_shared<DataQualityInfoBuilderFactory>(), dispatcher_, disposables_, events_);
    auto registration = Record(*aggregator);
    first->Report(DataQualityStatus::All, DataQualityReason::UploadLimited);
    second->Report(DataQualityStatus::NoData, DataQualityReason::PublisherLimited);
    const std::vector<DataQualityInfo> expected = {
        {DataQualityStatus::AudioOnly, DataQualityReason::UploadLimited},
        {DataQualityStatus::AudioOnly, DataQualityReason::PublisherLimited},
    };
    EXPECT_EQ(reported_, expected);
}

// During the delay a newer value replaces the held one, so the early NoData is never seen. The
// steps of 1000 and 999 end at 1999 ms with nothing reported, and one more millisecond reaches the
// 2000 ms limit and releases the held All with UploadLimited.
TEST_F(DataQualityTest, ADelayedStartReportsOnlyTheLastValueHeldThenPassesEverything) {
    auto inner = NewFake();
    auto delayed = DelayedStartingDataQualityNotifier::CreateDelayedStartingDataQualityNotifier(
        inner, milliseconds(2000), dispatcher_, events_, timers_);
    auto registration = Record(*delayed);
    inner->Report(DataQualityStatus::NoData, DataQualityReason::None);
    timers_->AdvanceBy(milliseconds(1000));
    inner->Report(DataQualityStatus::All, DataQualityReason::UploadLimited);
    timers_->AdvanceBy(milliseconds(999));
    EXPECT_TRUE(reported_.empty());
    timers_->AdvanceBy(milliseconds(1));
    ASSERT_EQ(reported_.size(), 1u);
    EXPECT_EQ(reported_[0], (DataQualityInfo{DataQualityStatus::All, DataQualityReason::UploadLimited}));
    // Once started, the notifier passes values through without comparing them. Both identical
    // reports arrive, which makes three with the released one.
    inner->Report(DataQualityStatus::All, DataQualityReason::None);
    inner->Report(DataQualityStatus::All, DataQualityReason::None);
    EXPECT_EQ(reported_.size(), 3u);
    // Stream events go to the inner notifier unchanged.
    delayed->OnStreamDataStateChanged(StreamDataState::kNone);
    delayed->OnBitRateLimitationChanged(Limited(Reason::None));
    EXPECT_EQ(inner->states, std::vector<StreamDataState>{StreamDataState::kNone});
    EXPECT_EQ(inner->limitations, 1);

    // Nothing held: nothing at the end of the delay, the first later value at once.
    reported_.clear();
    auto quiet = DelayedStartingDataQualityNotifier::CreateDelayedStartingDataQualityNotifier(
        inner, milliseconds(500), dispatcher_, events_, timers_);
    // The first delayed notifier still listens to the same inner one. Its registration is dropped
    // next, so that only reports from the new notifier land in the cleared list.
    auto quietRegistration = Record(*quiet);
    registration.reset();
    // 600 ms is past this notifier's 500 ms delay. It was created after the earlier reports and
    // holds none of them, so the end of the delay has nothing to release.
    timers_->AdvanceBy(milliseconds(600));
    EXPECT_TRUE(reported_.empty());
    inner->Report(DataQualityStatus::NoData, DataQualityReason::None);
    EXPECT_EQ(reported_, std::vector<DataQualityInfo>{kNoDataNone});
}

// Puts a hysteretic notifier over a fake one and records its output before a test body runs, so
// the very first report is captured too.
class HysteresisTest : public DataQualityTest {
protected:
    void SetUp() override {
        // A change to All has to hold for only 100 ms, while a change to AudioOnly or NoData has
        // to hold for 3000 ms. The wait is chosen by the status being entered, not by the one
        // being left.
        hysteresis_ = HystereticDataQualityNotifier::CreateHystereticDataQualityNotifier(
            inner_,
            {{DataQualityStatus::All, milliseconds(100)},
             {DataQualityStatus::AudioOnly, milliseconds(3000)},
             {DataQualityStatus::NoData, milliseconds(3000)}},
            dispatcher_, events_, timers_, clock_, logger_);
        registration_ = Record(*hysteresis_);
    }

    std::shared_ptr<FakeNotifier> inner_ = NewFake();
    std::shared_ptr<HystereticDataQualityNotifier> hysteresis_;
    // Declared last so that it is destroyed first, which ends the recording before the notifier
    // and the list it writes to go away.
    std::unique_ptr<tavrin::disposable::IDisposable> registration_;
};

TEST_F(HysteresisTest, AChangeIsReportedOnlyAfterItHeldForTheDurationOfItsStatus) {
    inner_->Report(DataQualityStatus::All, DataQualityReason::None);
    EXPECT_EQ(reported_, std::vector<DataQualityInfo>{kAllNone});  // the first at once

    // NoData must hold for 3000 ms: at 2999 ms the list still has its first entry, and the next
    // millisecond adds the second.
    inner_->Report(DataQualityStatus::NoData, DataQualityReason::None);
    timers_->AdvanceBy(milliseconds(2999));
    EXPECT_EQ(reported_.size(), 1u);
    timers_->AdvanceBy(milliseconds(1));
    ASSERT_EQ(reported_.size(), 2u);
    EXPECT_EQ(reported_[1], kNoDataNone);

    // Back to the last one reported before its time: the change is dropped and its timer stopped.
    inner_->Report(DataQualityStatus::All, DataQualityReason::None);
    // NoData is what was last reported, so this cancels the pending All instead of starting a new
    // wait. Advancing 5000 ms is longer than every configured duration and would expose a timer
    // left running.
    inner_->Report(DataQualityStatus::NoData, DataQualityReason::None);
    timers_->AdvanceBy(milliseconds(5000));
    EXPECT_EQ(reported_.size(), 2u);

    // All is entered from the reported NoData, so its 100 ms apply. The reason travels with the
    // status and is reported with it.
    inner_->Report(DataQualityStatus::All, DataQualityReason::DownloadLimited);
    timers_->AdvanceBy(milliseconds(100));
    ASSERT_EQ(reported_.size(), 3u);
    EXPECT_EQ(reported_[2], (DataQualityInfo{DataQualityStatus::All, DataQualityReason::DownloadLimited}));

    // A newer value restarts the wait with its own duration.
    inner_->Report(DataQualityStatus::AudioOnly, DataQualityReason::None);
    timers_->AdvanceBy(milliseconds(2000));
    // AudioOnly had waited 2000 of its 3000 ms. NoData replaces it and needs a full 3000 ms of its
    // own, so the next 2999 ms pass without a report, although AudioOnly would have been due 1000
    // ms into them.
    inner_->Report(DataQualityStatus::NoData, DataQualityReason::None);
    timers_->AdvanceBy(milliseconds(2999));
    EXPECT_EQ(reported_.size(), 3u);
    // The same value as the pending one does not restart it.
    inner_->Report(DataQualityStatus::NoData, DataQualityReason::None);
    // The repeated NoData came 2999 ms into its wait. Had it restarted the timer, this one
    // millisecond would not be enough to bring the fourth report.
    timers_->AdvanceBy(milliseconds(1));
    ASSERT_EQ(reported_.size(), 4u);
    EXPECT_EQ(reported_[3], kNoDataNone);
}

// A status missing from the map is treated as having a zero duration but still passes through a
// timer. The second report therefore waits until the timers are advanced, even by 0 ms; only the
// first value goes out directly.
TEST_F(HysteresisTest, AStatusWithoutADurationGoesOutWhenItsTimerFiresNotAtOnce) {
    auto bare = HystereticDataQualityNotifier::CreateHystereticDataQualityNotifier(inner_, {}, dispatcher_, events_,
                                                                                   timers_, clock_, logger_);
    std::vector<DataQualityInfo> seen;
    // The fixture's own hysteretic notifier listens to the same inner one and fills reported_, so
    // this test collects into a separate list. That list is declared before the registration, and
    // so outlives the handler that refers to it.
    auto registration = bare->RegisterDataQualityChangedHandler([&seen](const DataQualityInfo& info) {
        seen.push_back(info);
        return true;
    });
    inner_->Report(DataQualityStatus::All, DataQualityReason::None);
    inner_->Report(DataQualityStatus::AudioOnly, DataQualityReason::None);
    EXPECT_EQ(seen.size(), 1u);
    timers_->AdvanceBy(milliseconds(0));
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].status, DataQualityStatus::AudioOnly);
}

// A track over a real stream of the in-process bus.
class StreamTrack : public tavrin::webrtc::IMediaStreamTrack {
public:
    // The kind is given separately from the stream, so a test can present any stream as an audio
    // or a video track.
    StreamTrack(SdpMediaValueType kind, std::shared_ptr<tavrin::webrtc::IStream> stream)
        : kind_(kind), stream_(std::move(stream)) {}
    void Print(std::ostream* stream) const override { *stream << "StreamTrack"; }
    SdpMediaValueType GetKind() const override { return kind_; }
    boost::uuids::uuid GetId() const override { return boost::uuids::uuid(); }
    // Returns a reference, so the label needs a member to refer to; nothing sets it and it stays
    // empty.
    const boost::optional<std::string>& GetLabel() const override { return label_; }
    bool IsEnabled() const override { return true; }
    void SetEnabled(bool) override {}
    bool IsMuted() const override { return false; }
    // As with the other three event registrations here, the handler is dropped and null is
    // returned, so callers get no registration to dispose. What these tests observe comes from the
    // stream, not from track events.
    std::unique_ptr<tavrin::disposable::IDisposable> RegisterOnMuteHandler(
        const TrackEventHandler::InternalDelegateType&) override {
        return nullptr;
    }
    std::unique_ptr<tavrin::disposable::IDisposable> RegisterOnUnMuteHandler(
        const TrackEventHandler::InternalDelegateType&) override {
        return nullptr;
    }
    tavrin::webrtc::MediaStreamTrackReadyState GetReadyState() const override {
        return tavrin::webrtc::MediaStreamTrackReadyState::kLive;
    }
    std::unique_ptr<tavrin::disposable::IDisposable> RegisterOnStartedHandler(
        const TrackEventHandler::InternalDelegateType&) override {
        return nullptr;
    }
    std::unique_ptr<tavrin::disposable::IDisposable> RegisterOnEndedHandler(
        const TrackEventHandler::InternalDelegateType&) override {
        return nullptr;
    }
    std::shared_ptr<tavrin::webrtc::IMediaStreamTrack> Clone() const override { return nullptr; }
    void Stop() override {}
    // The link between test and notifier: the test keeps its own pointer to this stream and
    // publishes on it, and the built notifier receives the events.
    std::shared_ptr<tavrin::webrtc::IStream> GetIStream() const override { return stream_; }

private:
    SdpMediaValueType kind_;
    std::shared_ptr<tavrin::webrtc::IStream> stream_;
    boost::optional<std::string> label_;
};

// Tests the assembled chain with streams in place of fakes. Each test gets new builders from one
// factory, which shares the base fixture's timers, so advancing those drives the decorators the
// builder creates.
class DataQualityBuilderTest : public DataQualityTest {
protected:
    std::shared_ptr<tavrin::sdk::api::kovra::DataQualityNotifierBuilder> NewBuilder() {
        return factory_.CreateDataQualityNotifierBuilder();
    }
    // The same audio description serves for video tracks too, because the kind that the aggregator
    // uses comes from StreamTrack.
    std::shared_ptr<tavrin::webrtc::IStreamOrigin> NewStream() {
        return streams_.streamFactory->CreateStreamOrigin(streams_.AudioSdp());
    }

    tavrin::webrtc::test::StreamTestServices streams_;
    // Initialized from members of the base fixture, which are complete before the members of this
    // class are built.
    DataQualityNotifierBuilderFactory factory_{
        std::make_shared<DataQualityInfoBuilderFactory>(), disposables_, events_, timers_, clock_, logger_};
};

// The first build lacks both a dispatcher and a track and names the dispatcher, so that check
// comes first. With the dispatcher set, the missing track is named. Both failures leave the output
// pointer null.
TEST_F(DataQualityBuilderTest, ABuildNeedsADispatcherFirstAndATrack) {
    tavrin::test::CapturingLogSink log;
    std::shared_ptr<IDataQualityNotifier> notifier;
    auto builder = NewBuilder();
    EXPECT_NE(FailureOf([&] { builder->BuildDataQualityNotifierForSubscriber(&notifier); }).find("Dispatcher not set"),
              std::string::npos);
    builder->WithDispatcher(dispatcher_);
    EXPECT_NE(FailureOf([&] {
                  builder->BuildDataQualityNotifierForPublisher(&notifier);
              }).find("No media stream tracks provided"),
              std::string::npos);
    EXPECT_EQ(notifier, nullptr);
}

TEST_F(DataQualityBuilderTest, OneAudioTrackWithoutDecoratorsReportsThroughTheAggregator) {
    const auto stream = NewStream();
    auto builder = NewBuilder();
    builder->AddMediaStreamTrack(std::make_shared<StreamTrack>(SdpMediaValueType::kAudio, stream));
    builder->WithDispatcher(dispatcher_);
    std::shared_ptr<IDataQualityNotifier> notifier;
    // The notifier comes back through the pointer, while the return value holds the attachments to
    // the streams. The caller must keep both: without the registrations the notifier stays alive
    // but hears nothing.
    auto registrations = builder->BuildDataQualityNotifierForSubscriber(&notifier);
    // The cast tells which layer is outermost. With neither a delay nor a hysteresis asked for,
    // that is the aggregator, even for a single track.
    ASSERT_NE(std::dynamic_pointer_cast<DataQualityNotifierAggregator>(notifier), nullptr);
    auto registration = Record(*notifier);
    // The limitation comes before any data state, so it is held and goes out with the first one.
    // Audio data alone makes the status AudioOnly, and the subscriber translation keeps
    // DownloadLimited as it is.
    stream->PublishTavrinTemporaryMaximumMediaStreamBitRateNotification(Limited(Reason::DownloadLimited));
    stream->PublishStreamDataStateChange(StreamDataState::kData);
    EXPECT_EQ(reported_,
              (std::vector<DataQualityInfo>{{DataQualityStatus::AudioOnly, DataQualityReason::DownloadLimited}}));

    // Disposed registrations: the stream reaches nobody any more.
    registrations.reset();
    stream->PublishStreamDataStateChange(StreamDataState::kNone);
    EXPECT_EQ(reported_.size(), 1u);
}

TEST_F(DataQualityBuilderTest, APublisherChainWithHysteresisReportsVideoLossAfterItsDuration) {
    const auto audio = NewStream();
    const auto video = NewStream();
    auto builder = NewBuilder();
    builder->AddMediaStreamTrack(std::make_shared<StreamTrack>(SdpMediaValueType::kAudio, audio));
    builder->AddMediaStreamTrack(std::make_shared<StreamTrack>(SdpMediaValueType::kVideo, video));
    // Asking for a duration is what adds the hysteresis layer. It becomes the outermost one, as
    // the cast below confirms.
    builder->WithDispatcher(dispatcher_)
        .WithHysteresis(DataQualityStatus::All, milliseconds(100))
        .WithHysteresis(DataQualityStatus::AudioOnly, milliseconds(3000))
        .WithHysteresis(DataQualityStatus::NoData, milliseconds(3000));
    std::shared_ptr<IDataQualityNotifier> notifier;
    auto registrations = builder->BuildDataQualityNotifierForPublisher(&notifier);
    ASSERT_NE(std::dynamic_pointer_cast<HystereticDataQualityNotifier>(notifier), nullptr);
    auto registration = Record(*notifier);
    // The audio state makes the combination AudioOnly, which goes out at once as the first value.
    // The video state raises it to All, which has to hold for 100 ms before it is reported.
    audio->PublishStreamDataStateChange(StreamDataState::kData);
    video->PublishStreamDataStateChange(StreamDataState::kData);
    EXPECT_EQ(reported_, (std::vector<DataQualityInfo>{{DataQualityStatus::AudioOnly, DataQualityReason::None}}));
    timers_->AdvanceBy(milliseconds(100));
    ASSERT_EQ(reported_.size(), 2u);
    EXPECT_EQ(reported_[1], kAllNone);

    // The publisher translation turns DownloadLimited into NetworkLimited, so All with that reason
    // starts a 100 ms wait. No time passes before video stops, and AudioOnly with the same reason
    // takes its place with a wait of 3000 ms. The intermediate All is therefore not reported.
    video->PublishTavrinTemporaryMaximumMediaStreamBitRateNotification(Limited(Reason::DownloadLimited));
    video->PublishStreamDataStateChange(StreamDataState::kNone);
    timers_->AdvanceBy(milliseconds(2999));
    EXPECT_EQ(reported_.size(), 2u);
    // Pending when the streams are let go: still reported when its time is up.
    registrations.reset();
    timers_->AdvanceBy(milliseconds(1));
    ASSERT_EQ(reported_.size(), 3u);
    EXPECT_EQ(reported_[2], (DataQualityInfo{DataQualityStatus::AudioOnly, DataQualityReason::NetworkLimited}));
}

// With a start delay and no durations the delaying notifier is the outermost layer. The video data
// gives All at once inside the chain, but it is held until the 1000 ms are over and then reported
// a single time.
TEST_F(DataQualityBuilderTest, AStartDelaySitsBetweenTheAggregatorAndTheHysteresis) {
    const auto stream = NewStream();
    auto builder = NewBuilder();
    builder->AddMediaStreamTrack(std::make_shared<StreamTrack>(SdpMediaValueType::kVideo, stream));
    builder->WithDispatcher(dispatcher_).WithStartDelay(milliseconds(1000));
    std::shared_ptr<IDataQualityNotifier> notifier;
    auto registrations = builder->BuildDataQualityNotifierForSubscriber(&notifier);
    ASSERT_NE(std::dynamic_pointer_cast<DelayedStartingDataQualityNotifier>(notifier), nullptr);
    auto registration = Record(*notifier);
    stream->PublishStreamDataStateChange(StreamDataState::kData);
    EXPECT_TRUE(reported_.empty());
    timers_->AdvanceBy(milliseconds(1000));
    EXPECT_EQ(reported_, std::vector<DataQualityInfo>{kAllNone});
}

}  // namespace
