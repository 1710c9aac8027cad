/*
 * Tests a publisher's life from creation through stop to end, along with its bandwidth limits and
 * its data quality reports. The fixture builds real publishers and media streams over fake WebRTC
 * tracks, with manual timers and, except in one test, a dispatcher that runs work on the calling
 * thread, so results can be read right after a call. Two paths are kept apart throughout: Stop
 * passes a reason to the session's stop callback, recorded in stops_, while End marks the
 * publisher as ended and runs the ended callback, recorded in ends_.
 */
#include "Api/Kovra/BitRateOverridePublisherFactory.h"
#include "Api/Kovra/DataQualityNotifierBuilderFactory.h"
#include "Api/Kovra/IRendererFactory.h"
#include "Api/Kovra/LoggingMediaStream.h"
#include "Api/Kovra/MediaStream.h"
#include "Api/Kovra/Publisher.h"

#include "CommonTest/ExpectedDebugAssertions.h"
#include "CommonTest/FailureOf.h"
#include "CommonTest/ManualTimerFactory.h"
#include "CommonTest/SettableTimeProvider.h"
#include "CommonTest/ThreadingTestServices.h"
#include "SdkTest/FakeWebrtcMediaStream.h"
#include "SdkTest/MockMediaStream.h"

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Common/Logging/Logger.h"
#include "Common/Threading/IDispatcherFactory.h"
#include "Common/Threading/ThreadsafeDispatcher.h"
#include "Common/Threading/WaitableDispatcher.h"
#include "Sdk/Api/Common/HotObservableProperty.h"

#include <boost/uuid/uuid.hpp>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using tavrin::kovra::DataQualityReason;
using tavrin::kovra::DataQualityStatus;
using tavrin::kovra::PublisherEndedInfo;
using tavrin::kovra::StreamEndedReason;
using tavrin::protocol::bitrate::BitRateOverride;
using tavrin::protocol::sdp::SdpMediaValueType;
using tavrin::sdk::api::kovra::MediaStream;
using tavrin::sdk::api::kovra::Publisher;
using tavrin::sdk::test::FakeWebrtcMediaStream;
using tavrin::sdk::test::FakeWebrtcTrack;
using tavrin::test::ExpectedDebugAssertions;
using tavrin::test::FailureOf;
using tavrin::webrtc::StreamDataState;

// One call of the ended callback. The last field is what HasEnded returned during that call, which
// shows whether the state was set before the callback ran. RecordEnds fills the struct by
// position, so the order of the fields matters. Each entry also shares ownership of its publisher.
struct Ended {
    std::shared_ptr<tavrin::kovra::Publisher> publisher;
    StreamEndedReason reason;
    std::string text;
    bool hasEndedInside;
};

// A WebRTC stream of one audio track: a publisher needs a track for its data quality.
std::shared_ptr<FakeWebrtcMediaStream> OneTrackStream() {
    return std::make_shared<FakeWebrtcMediaStream>(FakeWebrtcMediaStream::Tracks{
        std::make_shared<FakeWebrtcTrack>(tavrin::protocol::sdp::SdpMediaValueType::kAudio, boost::uuids::uuid{{9}})});
}

// The shared services are members built in the order they are declared, and later ones take
// earlier ones: the dispatcher needs timers_ and threading_, and the data quality factory needs
// the disposable factory, the event handler factory, the timers and the logger. Keep that order
// when adding or moving one.
class PublisherTest : public ::testing::Test {
public:
    // A publisher whose dispatcher runs its work at once on the calling thread.
    std::shared_ptr<Publisher> Create(const std::shared_ptr<tavrin::kovra::MediaStream>& mediaStream) {
        // The stop callback takes the place of the session and only notes the reason. It never
        // calls End, so a publisher stopped here stays not ended until a test ends it.
        return Publisher::CreatePublisher(
            dataQualityFactory_, inlineDispatcher_, "stream-1", mediaStream,
            [this](const std::shared_ptr<Publisher>&, const std::string& reason) { stops_.push_back(reason); },
            disposableFactory_, logger_);
    }

    std::shared_ptr<MediaStream> CreateStream(const std::shared_ptr<FakeWebrtcMediaStream>& webrtc) {
        // The stream and its bit rate publishers share timers_ with the data quality factory, so
        // one AdvanceBy in a test moves the timers of all of them.
        return MediaStream::CreateMediaStream(
            webrtc, "origin-1", disposableFactory_, nullptr, nullptr, nullptr, nullptr, nullptr, eventHandlerFactory_,
            timers_, std::make_shared<const tavrin::sdk::api::kovra::BitRateOverridePublisherFactory>(timers_),
            logger_);
    }

    void RecordEnds(Publisher& publisher) {
        // Uses the publisher passed to the callback, not the one being registered on, so the tests
        // can also check that the right object is handed over.
        publisher.SetPublisherEndedCallback([this](const std::shared_ptr<tavrin::kovra::Publisher>& ended,
                                                   StreamEndedReason reason, const std::string& text) {
            ends_.push_back({ended, reason, text, ended->HasEnded()});
        });
    }

    std::shared_ptr<const tavrin::disposable::DisposableFactory> disposableFactory_ =
        std::make_shared<const tavrin::disposable::DisposableFactory>();
    std::shared_ptr<const tavrin::event::EventHandlerFactory> eventHandlerFactory_ =
        std::make_shared<const tavrin::event::EventHandlerFactory>(disposableFactory_);
    std::shared_ptr<tavrin::test::ManualTimerFactory> timers_ = std::make_shared<tavrin::test::ManualTimerFactory>();
    std::shared_ptr<tavrin::logging::Logger> logger_ =
        std::make_shared<tavrin::logging::Logger>("PublisherTest", boost::none, false);
    tavrin::test::ThreadingTestServices threading_;
    std::shared_ptr<Publisher::Dispatcher> inlineDispatcher_ = std::make_shared<Publisher::Dispatcher>(
        std::make_shared<tavrin::threading::ThreadsafeDispatcher>(timers_), threading_.futureFactory);
    std::shared_ptr<const tavrin::sdk::api::kovra::DataQualityNotifierBuilderFactory> dataQualityFactory_ =
        std::make_shared<const tavrin::sdk::api::kovra::DataQualityNotifierBuilderFactory>(
            std::make_shared<const tavrin::sdk::api::kovra::DataQualityInfoBuilderFactory>(), disposableFactory_,
            eventHandlerFactory_, timers_, std::make_shared<tavrin::test::SettableTimeProvider>(), logger_);
    std::vector<std::string> stops_;
    std::vector<Ended> ends_;
};

TEST_F(PublisherTest, RefusesToBeCreatedWithoutAStopCallback) {
    const auto stream = CreateStream(OneTrackStream());
    // FailureOf returns the text of the failure. Everything else passed here is valid, so the
    // missing stop callback is the only cause, and it is refused at creation rather than at the
    // first Stop.
    EXPECT_NE(FailureOf([&] {
                  Publisher::CreatePublisher(dataQualityFactory_, inlineDispatcher_, "stream-1", stream, nullptr,
                                             disposableFactory_, logger_);
              }).find("Must provide a stop publisher callback"),
              std::string::npos);
}

TEST_F(PublisherTest, StopsReachTheSessionOnceAndOnlyEndEndsIt) {
    const auto publisher = Create(CreateStream(OneTrackStream()));
    RecordEnds(*publisher);
    std::vector<PublisherEndedInfo> infos;
    // Kept in a variable for the whole test, because letting go of it would end the subscription
    // before the publisher ends.
    const auto subscription = publisher->GetObservableEndedInfo()->Subscribe(
        [&](const tavrin::common::ObservableChange<PublisherEndedInfo>& change) { infos.push_back(change.value); });
    EXPECT_EQ(publisher->GetObservableEndedInfo()->GetValueOrDefault(), PublisherEndedInfo());

    publisher->Stop("first");
    publisher->Stop("second");
    // The second reason is dropped, not queued. Stopping alone neither marks the publisher as
    // ended nor publishes any ended info.
    EXPECT_EQ(stops_, std::vector<std::string>{"first"});
    EXPECT_FALSE(publisher->HasEnded());
    EXPECT_TRUE(infos.empty());

    // Three calls separate the callback from the observable. The callback runs for the first one
    // only. The observable takes the first, skips the second because it is equal, and publishes
    // the third because its reason differs, which leaves two infos.
    publisher->End("kovra-stop");
    publisher->End("kovra-stop");
    publisher->End("ended");
    EXPECT_TRUE(publisher->HasEnded());
    ASSERT_EQ(ends_.size(), 1u);
    EXPECT_EQ(ends_[0].publisher, publisher);
    EXPECT_EQ(ends_[0].reason, StreamEndedReason::KovraStop);
    EXPECT_EQ(ends_[0].text, "kovra-stop");
    // HasEnded was already true inside the callback, so application code that asks there gets the
    // final answer.
    EXPECT_TRUE(ends_[0].hasEndedInside);
    const std::vector<PublisherEndedInfo> expected = {{true, StreamEndedReason::KovraStop, "kovra-stop"},
                                                      {true, StreamEndedReason::Ended, "ended"}};
    EXPECT_EQ(infos, expected);
}

TEST_F(PublisherTest, OnlyTheLastEndedCallbackRegisteredBeforeTheEndRuns) {
    const auto publisher = Create(CreateStream(OneTrackStream()));
    int replaced = 0;
    int late = 0;
    publisher->SetPublisherEndedCallback(
        [&](const std::shared_ptr<tavrin::kovra::Publisher>&, StreamEndedReason, const std::string&) { ++replaced; });
    // Replaces the counting callback above, so replaced stays 0 when the publisher ends.
    RecordEnds(*publisher);
    publisher->End("ended");
    // Registered after the end. It is not called at registration, nor by the second End below,
    // because the one ended notification has already been given.
    publisher->SetPublisherEndedCallback(
        [&](const std::shared_ptr<tavrin::kovra::Publisher>&, StreamEndedReason, const std::string&) { ++late; });
    publisher->End("ended");
    EXPECT_EQ(replaced, 0);
    EXPECT_EQ(late, 0);
    EXPECT_EQ(ends_.size(), 1u);
}

TEST_F(PublisherTest, TheEndOfItsMediaStreamStopsThePublisherWithTheStreamsReason) {
    const auto stream = CreateStream(OneTrackStream());
    const auto publisher = Create(stream);
    // The stream is stopped and then ended with the same reason, and the publisher passes that on
    // as a single stop.
    stream->Stop("maintenance");
    stream->End("maintenance");
    EXPECT_EQ(stops_, std::vector<std::string>{"maintenance"});
    // The stop that came from the stream has used up the publisher's only one, so this reason
    // never reaches the session. HasEnded stays false, since the end of the stream asks for a stop
    // but does not end the publisher.
    publisher->Stop("later");
    EXPECT_EQ(stops_.size(), 1u);
    EXPECT_FALSE(publisher->HasEnded());
}

TEST_F(PublisherTest, TheLatestBandwidthLimitWinsOnTheVideoTracksOnly) {
    const auto audio = std::make_shared<FakeWebrtcTrack>(SdpMediaValueType::kAudio, boost::uuids::uuid{{1}});
    const auto video = std::make_shared<FakeWebrtcTrack>(SdpMediaValueType::kVideo, boost::uuids::uuid{{2}});
    const auto stream =
        CreateStream(std::make_shared<FakeWebrtcMediaStream>(FakeWebrtcMediaStream::Tracks{audio, video}));
    // Through a logging layer too: the publisher finds the SDK's stream beneath it.
    auto publisher = Create(std::make_shared<tavrin::sdk::api::kovra::LoggingMediaStream>(stream, logger_));

    auto first = publisher->LimitBandwidth(1000000);
    auto second = publisher->LimitBandwidth(500000);
    // The older limit is released while the newer one is in force, so nothing is sent: the track
    // has still seen only 1000000 and 500000.
    first.reset();
    EXPECT_EQ(video->stream->Overrides(), (std::vector<BitRateOverride>{{1000000}, {500000}}));
    second.reset();
    // Releasing the limit in force sends an empty override, which lifts it. The track does not go
    // back to 1000000, whose handle was released before.
    EXPECT_EQ(video->stream->Overrides(), (std::vector<BitRateOverride>{{1000000}, {500000}, {}}));
    EXPECT_TRUE(audio->stream->Overrides().empty());

    // After a stop the publisher holds no WebRTC stream: the limit is refused, its handle does nothing.
    auto beforeStop = publisher->LimitBandwidth(300000);
    publisher->Stop("ended");
    {
        // Limited to this block so that it covers the refused call alone. The caller still gets a
        // handle that is not null, so it can be released without a check.
        const ExpectedDebugAssertions expected;
        auto refused = publisher->LimitBandwidth(200000);
        ASSERT_NE(refused, nullptr);
        refused.reset();
        EXPECT_EQ(expected.CountContaining("Can only limit bandwidth on WebRTC compliant streams"), 1u);
    }
    // The four are 1000000, 500000, the empty one and 300000. Neither the stop nor the refused
    // limit of 200000 has added an entry.
    EXPECT_EQ(video->stream->Overrides().size(), 4u);
    // A handle released after its publisher is gone does nothing.
    publisher.reset();
    beforeStop.reset();
    EXPECT_EQ(video->stream->Overrides().size(), 4u);
}

TEST_F(PublisherTest, DataQualityIsReportedOnceAndReplayedToANewCallbackUntilTheEnd) {
    const auto video = std::make_shared<FakeWebrtcTrack>(SdpMediaValueType::kVideo, boost::uuids::uuid{{2}});
    const auto publisher =
        Create(CreateStream(std::make_shared<FakeWebrtcMediaStream>(FakeWebrtcMediaStream::Tracks{video})));
    std::vector<DataQualityStatus> first;
    // The publisher is captured by reference. A copy of the shared pointer inside the publisher's
    // own callback would make it keep itself alive.
    publisher->SetDataQualityChangedCallback([&](const std::shared_ptr<tavrin::kovra::Publisher>& reported,
                                                 const DataQualityStatus& status, const DataQualityReason&) {
        EXPECT_EQ(reported, publisher);
        first.push_back(status);
    });

    video->stream->PublishStreamDataStateChange(StreamDataState::kData);
    timers_->AdvanceBy(std::chrono::seconds(1));
    video->stream->PublishStreamDataStateChange(StreamDataState::kData);
    timers_->AdvanceBy(std::chrono::seconds(1));
    // Ends the test when nothing was reported, since back() on an empty vector is undefined. Which
    // status arrives is left open; what counts is that the next callback gets the same one.
    ASSERT_FALSE(first.empty());
    const DataQualityStatus reported = first.back();

    std::vector<DataQualityStatus> second;
    publisher->SetDataQualityChangedCallback([&](const std::shared_ptr<tavrin::kovra::Publisher>&,
                                                 const DataQualityStatus& status,
                                                 const DataQualityReason&) { second.push_back(status); });
    // No state change and no timer step lies between the registration and this check, so the value
    // was handed over during the registration itself.
    EXPECT_EQ(second, std::vector<DataQualityStatus>{reported});

    publisher->End("ended");
    // After the end, neither a new stream state nor ten seconds of timers may reach the callback,
    // so second keeps just the replayed status.
    video->stream->PublishStreamDataStateChange(StreamDataState::kNone);
    timers_->AdvanceBy(std::chrono::seconds(10));
    EXPECT_EQ(second.size(), 1u);
}

TEST_F(PublisherTest, ANonWebrtcStreamGivesNoDataQualityAndNoLimits) {
    const auto stream = std::make_shared<testing::NiceMock<tavrin::sdk::test::MockMediaStream>>();
    // The property has no value, which stands for a stream that has not ended. Without this
    // default action the mock would return an empty pointer to a publisher that follows the end of
    // its stream.
    const auto property = tavrin::sdk::api::common::HotObservableProperty<
        tavrin::kovra::MediaStreamEndedInfo>::CreateHotObservablePropertyWithoutValue();
    ON_CALL(*stream, GetObservableEndedInfo()).WillByDefault(testing::Return(property));
    const auto publisher = Create(stream);
    // Created after the publisher, so the count of one belongs to LimitBandwidth alone.
    const ExpectedDebugAssertions expected;
    EXPECT_NE(publisher->LimitBandwidth(1000), nullptr);
    EXPECT_EQ(expected.Count(), 1u);
    EXPECT_FALSE(publisher->TryGetWebrtcMediaStream());
}

TEST_F(PublisherTest, CallsFromItsOwnCallbacksOnItsOwnDispatcherDoNotDeadlock) {
    // This test needs a dispatcher that queues its work, because the inline one of the fixture
    // would not show a callback waiting for the very queue it is running on.
    const auto consumer = threading_.dispatcherFactory->EnsureThreadSafety(
        threading_.dispatcherFactory->CreateProducerConsumerBasedDispatcher(
            100, "Publisher stream-1", tavrin::threading::ProducerConsumerOverflowPolicy::Fail, false));
    const auto dispatcher = std::make_shared<Publisher::Dispatcher>(consumer, threading_.futureFactory);
    const auto video = std::make_shared<FakeWebrtcTrack>(SdpMediaValueType::kVideo, boost::uuids::uuid{{2}});
    // Fulfilled by the ended callback. A second set_value on the same promise throws, so the
    // callback must run only once.
    std::promise<void> done;
    auto publisher = Publisher::CreatePublisher(
        dataQualityFactory_, dispatcher, "stream-1",
        CreateStream(std::make_shared<FakeWebrtcMediaStream>(FakeWebrtcMediaStream::Tracks{video})),
        [this](const std::shared_ptr<Publisher>& stopping, const std::string& reason) {
            stops_.push_back(reason);
            // The session's callback may stop again: the guard returns at once.
            stopping->Stop("again");
        },
        disposableFactory_, logger_);
    publisher->SetPublisherEndedCallback(
        [&](const std::shared_ptr<tavrin::kovra::Publisher>& ended, StreamEndedReason, const std::string&) {
            // The handle is a local, so it is released as the callback returns. Both taking the
            // limit and giving it back therefore happen from inside the callback.
            auto limit = ended->LimitBandwidth(1000);
            ended->SetDataQualityChangedCallback(nullptr);
            ended->Stop("from the callback");
            done.set_value();
        });
    publisher->End("ended");
    // A deadlock would show here as a wait that runs out after ten seconds, rather than one that
    // never returns.
    ASSERT_EQ(done.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
    // The promise is set from inside the callback, so the dispatcher may still be busy at this
    // point. Waiting for it to finish comes before stops_ is read on the test's thread.
    publisher->WaitForPendingOperationsToComplete()->Wait();
    // One entry only: the reason given in the ended callback got through, and the nested "again"
    // did not.
    EXPECT_EQ(stops_, std::vector<std::string>{"from the callback"});
}

TEST_F(PublisherTest, PrintsItsAddressAndWhetherItEnded) {
    const auto publisher = Create(CreateStream(OneTrackStream()));
    std::ostringstream expected;
    // The expected text is put together at run time because the address differs from run to run.
    // Casting to a void pointer prints the address in the stream's own format, and Ended is 0 as
    // End was never called.
    expected << "Publisher[This=" << static_cast<const void*>(publisher.get()) << ",Ended=0]";
    std::ostringstream printed;
    publisher->Print(&printed);
    EXPECT_EQ(printed.str(), expected.str());
}

}  // namespace
