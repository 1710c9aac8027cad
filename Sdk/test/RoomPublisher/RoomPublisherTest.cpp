/*
 * Tests the room publisher that ExpressToRoomPublisher creates: what its subscriber receives, what
 * it commits for the self member, and how it restarts, limits bandwidth and shuts down. The
 * fixture joins real SDK factories and dispatchers to the doubles of the session layer and the
 * room service. A typical test subscribes through Start, which waits for a recorded Publish call,
 * and then answers that call with a mocked publication. First results arrive in outcome_, later
 * ones in restarted_, and the effect on the room shows in the streams and commits of self_. Work
 * crosses several threads, so tests call Drain or a bounded wait before they check.
 */
#include "RoomPublisherFixture.h"

#include "../Api/AdminApiTestServer.h"

#include "Api/Authentication/AdminApi.h"
#include "Api/Express/ConditionalPublisherPlaceholderStreamUri.h"
#include "Api/Express/KovraStreamUri.h"
#include "Sdk/Kovra/StreamEndedReason.h"

#include "Common/Logging/Logger.h"
#include "Common/System/TavrinException.h"
#include "Common/Threading/Thread.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "CommonTest/ManualTimerFactory.h"

#include <chrono>
#include <functional>
#include <future>

namespace tavrin {
namespace sdk {
namespace test {
namespace {

using ::testing::_;
using ::testing::NiceMock;
using ::testing::Return;
using RequestStatus = tavrin::common::RequestStatus;
using Publisher = std::shared_ptr<tavrin::express::ExpressPublisher>;
using Tracks = std::vector<std::shared_ptr<tavrin::kovra::MediaStreamTrack>>;

constexpr const char* kRoomPublisherRoomId = "room-1";
// Built from the same room id as kRoomPublisherRoomId; the two literals have to stay equal, or the
// placeholder no longer belongs to the room under test.
const std::string kRoomPublisherPlaceholder =
    api::express::ConditionalPublisherPlaceholderStreamUri("room-1").ToUri().GetText();

// The URI expected for a stream announced without tokens, as the parameter list is empty. The
// channel test parses the announced URI instead, because that one carries a token.
std::string RoomPublisherUri(const std::string& streamId) {
    return api::express::KovraStreamUri(streamId, {}).ToUri().GetText();
}

// What one subscription to the factory's observable received.
struct RoomPublisherOutcome {
    // Guards the fields below and also the fixture's restarted_, which the restart callback fills
    // from another thread.
    std::mutex mutex;
    std::condition_variable condition;
    std::vector<Publisher> values;
    std::vector<RequestStatus> errors;
    int completions = 0;

    // Returns at once if a value or an error is already there, and false after ten seconds.
    // Completion is not part of the condition, so completions may still be 0 when this returns
    // after a value; drain the dispatcher before checking it.
    bool Wait() {
        std::unique_lock<std::mutex> lock(mutex);
        return condition.wait_for(lock, std::chrono::seconds(10),
                                  [this] { return !values.empty() || !errors.empty(); });
    }
};

class RoomPublisherTest : public ::testing::Test {
protected:
    using Factory = api::express::ExpressToRoomPublisher;

    // The members have been initialised by the time this body runs, so the room is active before a
    // test creates its first publisher.
    RoomPublisherTest() { room_->SetActiveRoom(kRoomPublisherRoomId); }

    ~RoomPublisherTest() override {
        ReleaseAll();
        // Work still queued, here or on the room service's thread (a commit's answer), may hold the room
        // publisher: it goes before the test's doubles do.
        for (int round = 0; round < 3; ++round) {
            // A single pass is not enough: an answer on the service thread can queue work on the
            // dispatcher, and that work can lead to another commit and another answer. Repeating
            // the pair of drains lets such a chain run out.
            Drain();
            std::promise<void> drained;
            // The promise is captured by reference, so the wait that follows has to finish before
            // this round's scope ends.
            serviceThread_->Dispatch([&drained] { drained.set_value(); }, "drain");
            drained.get_future().wait();
        }
    }

    // Clears the three places where the fixture itself keeps a room publisher. A copy in a test's
    // local variable would still keep it alive.
    void ReleaseAll() {
        publisher_.reset();
        outcome_.values.clear();
        restarted_.clear();
    }

    std::shared_ptr<Factory::Dispatcher> NewDispatcher(const std::string& name) {
        const auto& factory = context_->GetDispatcherFactory();
        // Built from the inside out: a queue, a thread-safety layer around it, and a waitable
        // wrapper, whose returned handle Drain waits on.
        return factory->CreateWaitableDispatcher(
            factory->EnsureThreadSafety(factory->CreateProducerConsumerBasedDispatcher(
                32, name, threading::ProducerConsumerOverflowPolicy::Fail, false)));
    }

    // Each call makes a new object, so a test may edit it freely. The inner applicationOptions_ is
    // shared, though: a StreamEndedCallback set there shows through the options returned by other
    // calls too.
    std::shared_ptr<api::express::PublishToRoomOptions> Options() {
        auto options = std::make_shared<api::express::PublishToRoomOptions>();
        options->RoomId = std::string(kRoomPublisherRoomId);
        options->PublishOptions = std::shared_ptr<const tavrin::express::PublishOptions>(applicationOptions_);
        return options;
    }

    // Returns the observable without subscribing. The room service is a parameter so that a test
    // can pass null; with unusable arguments the exception is expected from Subscribe, not from
    // this call.
    Factory::ObservablePointer<Publisher> Create(
        const std::shared_ptr<const api::express::PublishToRoomOptions>& options,
        const std::shared_ptr<tavrin::room::RoomService>& roomService) {
        return Factory::CreateExpressToRoomPublisher(
            std::chrono::milliseconds(300000), adminApi_, roomService, roomExpress_,
            [this](const RequestStatus& status, const std::shared_ptr<tavrin::room::RoomService>&, const Publisher& p) {
                // Receives the outcomes of publications after the first one, on a thread other
                // than the test's. It captures the bare fixture pointer, which is one more reason
                // for the destructor to drain before the members go.
                std::lock_guard<std::mutex> lock(outcome_.mutex);
                restarted_.emplace_back(status, p);
                outcome_.condition.notify_all();
            },
            dispatcher_, options, {"roomId:room-1"}, disposables_, observables_, nullptr, nullptr, generators_, nullptr,
            applicationStatus_, properties_, logger_);
    }

    // Subscribes, so that a room publisher starts publishing.
    void Start(const std::shared_ptr<const api::express::PublishToRoomOptions>& options) {
        // Kept in the fixture so that the subscription outlives this method.
        subscription_ = Create(options, room_)
                            ->Subscribe(observable::Subscriber<Publisher, RequestStatus>(
                                [this](const Publisher& value) {
                                    std::lock_guard<std::mutex> lock(outcome_.mutex);
                                    outcome_.values.push_back(value);
                                    outcome_.condition.notify_all();
                                },
                                [this] {
                                    // Counted without notifying, since Wait does not look at
                                    // completions.
                                    std::lock_guard<std::mutex> lock(outcome_.mutex);
                                    ++outcome_.completions;
                                },
                                [this](const RequestStatus& status) {
                                    std::lock_guard<std::mutex> lock(outcome_.mutex);
                                    outcome_.errors.push_back(status);
                                    outcome_.condition.notify_all();
                                }));
        // The condition is already met once a call has been recorded, so Start suits the first
        // publication of a test. On a timeout the assertion leaves just this method; the caller
        // goes on, and Call(0) then throws.
        ASSERT_TRUE(tavrin::test::WaitUntil([this] { return express_->Count() >= 1; }));
    }

    // Builds the mocks, gives them default behaviour and wraps them in a real ExpressPublisher.
    // The defaults are set with ON_CALL, so a test can add its own EXPECT_CALL later without
    // losing them. Video starts enabled.
    RoomPublisherSessionPublication NewPublication(const std::string& streamId) {
        RoomPublisherSessionPublication publication;
        publication.publisher = std::make_shared<NiceMock<MockPublisher>>();
        publication.stream = std::make_shared<NiceMock<MockMediaStream>>();
        publication.audio = std::make_shared<NiceMock<MockMediaStreamTrack>>();
        publication.video = std::make_shared<NiceMock<MockMediaStreamTrack>>();
        publication.videoEnabled = std::make_shared<std::atomic<bool>>(true);
        publication.dataQuality = std::make_shared<tavrin::kovra::Publisher::DataQualityChangedCallback>();
        // Typed locals are needed because the struct stores these as void pointers, while Return
        // has to give the mock the concrete observable type.
        const auto ended = std::make_shared<ExpressFakeObservable<tavrin::kovra::PublisherEndedInfo>>();
        const auto streamEnded = std::make_shared<ExpressFakeObservable<tavrin::kovra::MediaStreamEndedInfo>>();
        publication.publisherEnded = ended;
        publication.streamEnded = streamEnded;
        ON_CALL(*publication.publisher, GetStreamId()).WillByDefault(Return(streamId));
        ON_CALL(*publication.publisher, GetObservableEndedInfo()).WillByDefault(Return(ended));
        // The action below captures just this slot. Capturing the whole publication would make the
        // mock hold a pointer to itself, and it would not be destroyed.
        const auto dataQuality = publication.dataQuality;
        ON_CALL(*publication.publisher, SetDataQualityChangedCallback(_))
            .WillByDefault([dataQuality](const tavrin::kovra::Publisher::DataQualityChangedCallback& callback) {
                *dataQuality = callback;
            });
        ON_CALL(*publication.stream, GetObservableEndedInfo()).WillByDefault(Return(streamEnded));
        ON_CALL(*publication.stream, GetAudioTracks()).WillByDefault(Return(Tracks{publication.audio}));
        ON_CALL(*publication.stream, GetVideoTracks()).WillByDefault(Return(Tracks{publication.video}));
        ON_CALL(*publication.audio, IsEnabled()).WillByDefault(Return(true));
        const auto videoEnabled = publication.videoEnabled;
        // Getter and setter work on one flag, so DisableVideo on the room publisher can be
        // observed as videoEnabled turning false.
        ON_CALL(*publication.video, IsEnabled()).WillByDefault([videoEnabled] { return videoEnabled->load(); });
        ON_CALL(*publication.video, SetEnabled(_)).WillByDefault([videoEnabled](bool enabled) {
            videoEnabled->store(enabled);
        });
        publication.handle = api::express::ExpressPublisher::CreateExpressPublisher(
            publication.publisher, monitor_, true, disposables_, context_,
            std::shared_ptr<tavrin::kovra::MediaStream>(publication.stream), boost::none);
        // Keeps the mocks' expectations checked at the end of the test, not leaked with a handle.
        publications_.push_back(publication);
        return publication;
    }

    // The session Express layer's answer to the index-th Publish call, from a thread of its own.
    void Answer(size_t index, RequestStatus status, const Publisher& publisher) {
        const auto call = express_->Call(index);
        // The join means that the callback has returned, not that its consequences are done: work
        // it queued on the dispatcher still needs a Drain. An exception leaving the callback would
        // end the process, as it would leave a thread's function.
        std::thread([call, status, publisher] {
            if (call.callback) {
                call.callback(status, publisher);
            } else {
                // The last argument is null, so a preview caller gets a publisher without a
                // preview.
                call.previewCallback(status, publisher, nullptr);
            }
        }).join();
    }

    // Runs on the room publisher's dispatcher and waits: everything handed to it before has run.
    void Drain() {
        // Covers work queued before this call. Work which that work queues in turn may come later,
        // and the service thread is not covered, which is why commits are awaited with
        // WaitForCommits.
        dispatcher_->Dispatch<void>([] {}, "drain")->Wait();
    }

    std::shared_ptr<Publisher::element_type> Published() {
        // EXPECT instead of ASSERT, because a method that returns a value cannot use ASSERT. After
        // a timeout or an error the result is null, so tests that go on to use it check it first.
        EXPECT_TRUE(outcome_.Wait());
        std::lock_guard<std::mutex> lock(outcome_.mutex);
        return outcome_.values.empty() ? nullptr : outcome_.values.front();
    }

    // Publishes and answers 200 with a publisher of this stream id; the room publisher.
    Publisher PublishFirst(const std::shared_ptr<const api::express::PublishToRoomOptions>& options,
                           const std::string& streamId) {
        // The order matters: Start returns once call 0 exists, so there is something to answer.
        // The final Drain lets the dispatcher finish what it still has queued after the value
        // arrived, such as the completion and the member update.
        Start(options);
        Answer(0, RequestStatus::kOk, NewPublication(streamId).handle);
        auto publisher = Published();
        Drain();
        return publisher;
    }

    // Reads the member's current streams, not a commit. Comparing the result with Commits().back()
    // shows whether local state and backend agree.
    std::vector<std::string> SelfStreamUris() {
        std::vector<std::string> uris;
        for (const auto& stream : self_->GetObservableStreams()->GetValue()) {
            uris.push_back(stream->GetStreamUri());
        }
        return uris;
    }

    // The initialisers below run in declaration order and build on each other: self_ needs
    // serviceThread_, room_ needs self_, and dispatcher_ needs context_. Keep that order when
    // adding or moving a member; destruction runs the other way round.
    std::shared_ptr<api::SdkContext> context_ =
        api::SdkContextProvider::instance_->GetOrCreateContext(api::SdkContext::Options::kDefault, nullptr);
    const std::shared_ptr<const disposable::DisposableFactory> disposables_ =
        std::make_shared<const disposable::DisposableFactory>();
    const std::shared_ptr<observable::ObservableFactory> observables_ = std::make_shared<observable::ObservableFactory>(
        std::make_shared<observable::ObservableUtilities>(disposables_), disposables_);
    const std::shared_ptr<const api::common::ObservablePropertyFactory> properties_ =
        std::make_shared<const api::common::ObservablePropertyFactory>(observables_);
    const std::shared_ptr<logging::Logger> logger_ =
        std::make_shared<logging::Logger>("RoomPublisher", boost::none, false);
    const std::shared_ptr<threading::IDispatcher> serviceThread_ =
        context_->GetDispatcherFactory()->CreateProducerConsumerBasedDispatcher(
            16, "RoomService:self-session", threading::ProducerConsumerOverflowPolicy::Fail, false);
    const std::shared_ptr<RoomPublisherSelf> self_ = std::make_shared<RoomPublisherSelf>(serviceThread_);
    const std::shared_ptr<RoomPublisherRoomService> room_ =
        std::make_shared<RoomPublisherRoomService>(self_, properties_, disposables_);
    const std::shared_ptr<RoomPublisherSessionExpress> express_ = std::make_shared<RoomPublisherSessionExpress>();
    const std::shared_ptr<tavrin::express::RoomExpress> roomExpress_ =
        std::make_shared<RoomPublisherRoomExpress>(express_);
    const std::shared_ptr<tavrin::test::ManualTimerFactory> timers_ =
        std::make_shared<tavrin::test::ManualTimerFactory>();
    // Not const, like generators_, because the channel test replaces both. That has to happen
    // before Create, which reads them.
    boost::optional<std::shared_ptr<const api::authentication::AdminApi>> adminApi_;
    std::shared_ptr<const api::express::WildcardTokenGeneratorFactory> generators_ =
        std::make_shared<const api::express::WildcardTokenGeneratorFactory>(timers_, nullptr, observables_, logger_);
    const std::shared_ptr<RoomPublisherApplicationStatus> applicationStatus_ =
        std::make_shared<RoomPublisherApplicationStatus>(observables_);
    const std::shared_ptr<ExpressRecordingStreamMonitor> monitor_ = std::make_shared<ExpressRecordingStreamMonitor>();
    const std::shared_ptr<api::express::PublishOptions> applicationOptions_ =
        std::make_shared<api::express::PublishOptions>();
    const std::shared_ptr<Factory::Dispatcher> dispatcher_ = NewDispatcher("room-1-ExpressPublisher");

    // Declared after the dispatcher and the doubles, like the members that follow, so these are
    // destroyed while the objects they rely on still exist.
    std::unique_ptr<disposable::IDisposable> subscription_;
    RoomPublisherOutcome outcome_;
    std::vector<std::pair<RequestStatus, Publisher>> restarted_;
    std::vector<RoomPublisherSessionPublication> publications_;
    Publisher publisher_;
};

// The constructor refuses what it cannot work with, before it makes anything.
TEST_F(RoomPublisherTest, RefusesIncompleteArguments) {
    struct Row {
        const char* name;
        // An empty function leaves the options valid, so the row fails for its room service alone.
        std::function<void(api::express::PublishToRoomOptions*)> edit;
        bool nullRoomService;
        const char* message;
    };
    const Row rows[] = {
        {"no room service", nullptr, true, "RoomService cannot be null"},
        {"no publish options", [](api::express::PublishToRoomOptions* o) { o->PublishOptions = boost::none; }, false,
         "Publish to room options must contain publish options"},
        {"null publish options",
         [](api::express::PublishToRoomOptions* o) {
             // The optional is set here but holds a null pointer. It has to be refused like the
             // unset one in the row before, with the same message.
             o->PublishOptions = std::shared_ptr<const tavrin::express::PublishOptions>();
         },
         false, "Publish to room options must contain publish options"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto options = Options();
        if (row.edit) {
            row.edit(options.get());
        }
        // Outside the try block on purpose of the check: a throw from here would fail the test,
        // since the refusal belongs to Subscribe.
        const auto observable = Create(options, row.nullRoomService ? nullptr : room_);
        try {
            observable->Subscribe(observable::Subscriber<Publisher, RequestStatus>([](const Publisher&) {}));
            ADD_FAILURE() << "no exception";
        } catch (const system::TavrinException& e) {
            EXPECT_THAT(e.what(), ::testing::HasSubstr(row.message));
        }
    }
    // Checked after the loop, so it holds for the rows together: none of the refused publishers
    // got as far as the session layer.
    EXPECT_EQ(express_->Count(), 0u);
}

// The first success is the observable's one value; the self member announces the stream in place of the
// room's placeholder, with the publishing role, and the commit reaches the room service.
TEST_F(RoomPublisherTest, AnnouncesTheStreamInPlaceOfThePlaceholder) {
    // A foreign stream in front of the placeholder shows that the exchange happens at the
    // placeholder's position and leaves its neighbour alone.
    const auto other =
        room_->CreateStream("kovra://stream/other", tavrin::room::StreamType::User,
                            tavrin::room::TrackState::TrackEnabled, tavrin::room::TrackState::TrackEnabled);
    const auto placeholder =
        room_->CreateStream(kRoomPublisherPlaceholder, tavrin::room::StreamType::User,
                            tavrin::room::TrackState::TrackEnabled, tavrin::room::TrackState::TrackEnabled);
    // Set directly on the member without a commit, so the first commit recorded is the publisher's
    // own.
    self_->GetObservableStreams()->SetValue({other, placeholder});
    self_->GetObservableRole()->SetValue(tavrin::room::MemberRole::Participant);

    publisher_ = PublishFirst(Options(), "stream-1");
    ASSERT_TRUE(publisher_);
    // Safe to read without waiting because PublishFirst ended with a drain.
    EXPECT_EQ(outcome_.completions, 1);
    EXPECT_EQ(publisher_->GetStreamId(), "stream-1");
    EXPECT_FALSE(publisher_->HasEnded());
    // The placeholder was the second entry, and the new stream's URI is now the second entry.
    EXPECT_EQ(SelfStreamUris(), (std::vector<std::string>{"kovra://stream/other", RoomPublisherUri("stream-1")}));
    EXPECT_EQ(self_->GetObservableRole()->GetValue(), tavrin::room::MemberRole::Presenter);
    ASSERT_TRUE(self_->WaitForCommits(1));
    EXPECT_EQ(self_->Commits().back().streamUris, SelfStreamUris());

    // The publish options carry the room's tags and the room publisher's own monitor.
    const auto options = express_->Call(0).options;
    // The recorded options are null if they were not of the SDK's type, so this stops the test
    // before they are used.
    ASSERT_TRUE(options);
    EXPECT_EQ(options->Tags, (std::vector<std::string>{"roomId:room-1"}));
    EXPECT_TRUE(options->StreamEndedCallback);
    EXPECT_TRUE(options->MonitorOptions);

    // Stopping withdraws the stream and puts back the placeholder and the role from before.
    publisher_->Stop("user");
    Drain();
    EXPECT_EQ(SelfStreamUris(), (std::vector<std::string>{"kovra://stream/other", kRoomPublisherPlaceholder}));
    // Participant is the role set at the start of this test. The member's default is Audience, so
    // this shows that the earlier role was remembered and not reset.
    EXPECT_EQ(self_->GetObservableRole()->GetValue(), tavrin::room::MemberRole::Participant);
    // The first commit announced the stream, the second withdraws it.
    ASSERT_TRUE(self_->WaitForCommits(2));
    EXPECT_EQ(self_->Commits().back().streamUris, SelfStreamUris());
}

// A failed first publication is the observable's error; nothing holds the room publisher then, so a later
// answer to the same callback reaches no one.
TEST_F(RoomPublisherTest, FirstFailureIsTheObservablesError) {
    Start(Options());
    // The copy is kept because the same callback is invoked twice, first with the failure and
    // later with a success.
    const auto call = express_->Call(0);
    std::thread([call] { call.callback(RequestStatus::kTimeout, nullptr); }).join();
    ASSERT_TRUE(outcome_.Wait());
    EXPECT_EQ(outcome_.errors, std::vector<RequestStatus>{RequestStatus::kTimeout});
    EXPECT_TRUE(outcome_.values.empty());
    EXPECT_EQ(outcome_.completions, 0);

    // A complete, usable publication, so the late answer is ignored because of the earlier failure
    // and not because something is wrong with the publisher.
    auto late = NewPublication("stream-2");
    std::thread([call, &late] { call.callback(RequestStatus::kOk, late.handle); }).join();
    std::lock_guard<std::mutex> lock(outcome_.mutex);
    EXPECT_TRUE(restarted_.empty());
    EXPECT_TRUE(outcome_.values.empty());
}

// A publisher the session layer hands over without a media stream is refused with 500, on its own thread,
// without an exception escaping into it.
TEST_F(RoomPublisherTest, RefusesAPublisherWithoutMediaStream) {
    const tavrin::test::ExpectedDebugAssertions assertions;
    Start(Options());
    auto publication = NewPublication("stream-3");
    // Uses the same mocked publisher as the publication, but passes boost::none where
    // NewPublication passes the media stream, so the missing stream is the one difference.
    const auto bare = api::express::ExpressPublisher::CreateExpressPublisher(
        publication.publisher, monitor_, true, disposables_, context_, boost::none, boost::none);
    EXPECT_NO_THROW(Answer(0, RequestStatus::kOk, bare));
    ASSERT_TRUE(outcome_.Wait());
    EXPECT_EQ(outcome_.errors, std::vector<RequestStatus>{RequestStatus::kFailed});
}

// The re-joined room stops the current publisher with "room-rejoined"; its end restarts the publication
// without the application hearing of it, and the new publisher gets the recorded settings.
TEST_F(RoomPublisherTest, RestartsAfterRejoinKeepingSettings) {
    // HasEnded between the end and the restart has no publisher to ask.
    const tavrin::test::ExpectedDebugAssertions assertions;
    std::atomic<int> applicationEnds{0};
    // Set before Start so that the options are complete when the room publisher gets them. The
    // counter shows which ends are passed on to the application.
    applicationOptions_->StreamEndedCallback = api::express::PublishOptions::StreamEndedCallbackType(
        [&applicationEnds](const tavrin::kovra::StreamEndedReason&, const std::string&,
                           const std::shared_ptr<tavrin::common::OptionalAction>&) { ++applicationEnds; });
    Start(Options());
    auto first = NewPublication("stream-a");
    Answer(0, RequestStatus::kOk, first.handle);
    publisher_ = Published();
    publisher_->DisableVideo();
    // The returned handle has to stay in scope: releasing it lifts the limit, and there would be
    // nothing to apply to the second publisher.
    auto limitation = publisher_->LimitBandwidth(250000);
    Drain();
    // The drain has run, so the setting has reached the first publisher's track before the restart
    // begins.
    EXPECT_FALSE(first.videoEnabled->load());

    // Set before the trigger, as gmock needs expectations in place before the call. It is verified
    // and cleared right after the drain, so Stop calls made later, during clean-up, do not count
    // against Times(1).
    EXPECT_CALL(*first.publisher, Stop("room-rejoined")).Times(1);
    room_->GetRoomReJoinedEventHandler()->Trigger();
    Drain();
    ::testing::Mock::VerifyAndClearExpectations(first.publisher.get());

    // The stream monitoring reports that end.
    std::atomic<int> restarts{0};
    // Stands for the restart that the stream monitoring offers along with the end. The room
    // publisher has to invoke it itself, since the application is not told.
    const auto action = std::make_shared<api::common::OptionalAction>([&restarts] { ++restarts; });
    (*express_->Call(0).options->StreamEndedCallback)(static_cast<tavrin::kovra::StreamEndedReason>(6), "room-rejoined",
                                                      action);
    Drain();
    // The restart ran once and the application heard nothing, yet the room publisher reports that
    // it has ended until a new publisher arrives.
    EXPECT_EQ(restarts.load(), 1);
    EXPECT_EQ(applicationEnds.load(), 0);
    EXPECT_TRUE(publisher_->HasEnded());

    auto second = NewPublication("stream-b");
    // Has to be in place before the answer, because the recorded limit is applied to the new
    // publisher while that answer is handled.
    EXPECT_CALL(*second.publisher, LimitBandwidth(250000)).Times(1);
    // Index 0 again: the restart here is just the counted action, so no second Publish call was
    // recorded, and the new publisher arrives through the callback of the first one.
    Answer(0, RequestStatus::kOk, second.handle);
    // A restart is reported to the callback given to Create and not to the subscriber, so the test
    // waits on restarted_ and cannot use Published.
    ASSERT_TRUE(tavrin::test::WaitUntil([this] {
        std::lock_guard<std::mutex> lock(outcome_.mutex);
        return !restarted_.empty();
    }));
    Drain();
    // The second publication started with video enabled, so false here means that the earlier
    // DisableVideo was applied again.
    EXPECT_FALSE(second.videoEnabled->load());
    EXPECT_EQ(publisher_->GetStreamId(), "stream-b");
    {
        std::lock_guard<std::mutex> lock(outcome_.mutex);
        // The application keeps the object it already has: the reported publisher is the same room
        // publisher, now with the stream id of the second publication.
        EXPECT_EQ(restarted_.front().second, publisher_);
    }
    EXPECT_EQ(SelfStreamUris(), std::vector<std::string>{RoomPublisherUri("stream-b")});
    // Three is a lower bound to wait for. Just the latest commit is compared, and it has to carry
    // both the new stream and the disabled video.
    ASSERT_TRUE(self_->WaitForCommits(3));
    const auto last = self_->Commits().back();
    EXPECT_EQ(last.streamUris, std::vector<std::string>{RoomPublisherUri("stream-b")});
    EXPECT_EQ(last.videoStates, std::vector<tavrin::room::TrackState>{tavrin::room::TrackState::TrackDisabled});

    // Another end with "room-rejoined" but another reason goes to the application.
    const auto other = std::make_shared<api::common::OptionalAction>([&restarts] { ++restarts; });
    (*express_->Call(0).options->StreamEndedCallback)(tavrin::kovra::StreamEndedReason::Ended, "room-rejoined", other);
    Drain();
    EXPECT_EQ(applicationEnds.load(), 1);
    // Still one, so the second action was left for the application to decide on: a restart needs
    // the matching reason as well as the matching text.
    EXPECT_EQ(restarts.load(), 1);
}

// With the role update deferred, nothing is committed until the first data other than NoData.
TEST_F(RoomPublisherTest, DefersTheMemberUpdateUntilFirstData) {
    auto options = Options();
    options->MemberRoleUpdateDeferredUntilFirstDataPublished = true;
    Start(options);
    auto publication = NewPublication("stream-d");
    Answer(0, RequestStatus::kOk, publication.handle);
    publisher_ = Published();
    Drain();
    // The publisher has already been delivered and the dispatcher drained, so an update that was
    // not deferred would be visible by now.
    EXPECT_TRUE(self_->Commits().empty());
    EXPECT_TRUE(SelfStreamUris().empty());

    std::atomic<int> forwarded{0};
    publisher_->SetDataQualityChangedCallback([&forwarded, this](const Publisher& reporting,
                                                                 const tavrin::kovra::DataQualityStatus&,
                                                                 const tavrin::kovra::DataQualityReason&) {
        // The session layer reports its own publisher; the application has to receive the room
        // publisher in its place.
        EXPECT_EQ(reporting, publisher_);
        ++forwarded;
    });
    Drain();
    // The slot stays empty until the room publisher installs its callback on the session
    // publisher, and the calls below need it filled.
    ASSERT_TRUE(*publication.dataQuality);
    (*publication.dataQuality)(publication.publisher, tavrin::kovra::DataQualityStatus::NoData,
                               tavrin::kovra::DataQualityReason::None);
    Drain();
    // NoData is passed on to the application but does not release the deferred update.
    EXPECT_TRUE(self_->Commits().empty());
    (*publication.dataQuality)(publication.publisher, tavrin::kovra::DataQualityStatus::AudioOnly,
                               tavrin::kovra::DataQualityReason::None);
    Drain();
    ASSERT_TRUE(self_->WaitForCommits(1));
    EXPECT_EQ(self_->Commits().front().streamUris, std::vector<std::string>{RoomPublisherUri("stream-d")});
    // Both reports were forwarded, NoData and AudioOnly, although just the second one led to a
    // commit.
    EXPECT_EQ(forwarded.load(), 2);
}

// A conflict reloads the member, the publisher's values are applied again and the commit retried.
TEST_F(RoomPublisherTest, RetriesAConflictWithTheValuesAppliedAgain) {
    // One scripted conflict: commit 1 is refused, commit 2 finds the script used up and gets kOk.
    self_->Script({RequestStatus::kConflict});
    publisher_ = PublishFirst(Options(), "stream-c");
    ASSERT_TRUE(self_->WaitForCommits(2));
    const auto commits = self_->Commits();
    // Nothing had been accepted before, so the reload led back to an Audience member without
    // streams. Finding the stream and the Presenter role in the second commit shows that the
    // values were applied again after that reload.
    EXPECT_EQ(commits[1].streamUris, std::vector<std::string>{RoomPublisherUri("stream-c")});
    EXPECT_EQ(commits[1].role, tavrin::room::MemberRole::Presenter);
}

// The synchronous operations answer from inside the application's callback, which runs on the dispatcher.
TEST_F(RoomPublisherTest, AnswersSynchronouslyOnItsOwnDispatcher) {
    Start(Options());
    Answer(0, RequestStatus::kOk, NewPublication("stream-s").handle);
    publisher_ = Published();
    std::promise<std::string> answered;
    // Posts to the dispatcher beneath the waitable wrapper, so the test's thread is free to wait
    // on the future with a time limit.
    dispatcher_->GetDispatcher()->Dispatch(
        [this, &answered] {
            // Released before the answer: the test's objects must outlive its lifting.
            publisher_->LimitBandwidth(1000).reset();
            answered.set_value(publisher_->GetStreamId() + (publisher_->HasEnded() ? " ended" : " live"));
        },
        "inline");
    auto future = answered.get_future();
    // An operation that queued itself behind the running callback and waited would block the
    // dispatcher for good. The bounded wait turns that into a failed assertion at this point.
    ASSERT_EQ(future.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_EQ(future.get(), "stream-s live");
}

// A later limit replaces an earlier one; only the latest handle lifts it.
TEST_F(RoomPublisherTest, LiftsOnlyTheLatestBandwidthLimitation) {
    Start(Options());
    auto publication = NewPublication("stream-l");
    // The counters are shared pointers because the handles that count into them may outlive this
    // method's local variables.
    auto firstLift = std::make_shared<std::atomic<int>>(0);
    auto secondLift = std::make_shared<std::atomic<int>>(0);
    // Releasing the handle is what lifts a limit, so counting destructions counts liftings.
    class Lifting : public tavrin::common::Disposable {
    public:
        explicit Lifting(std::shared_ptr<std::atomic<int>> count) : count_(std::move(count)) {}
        ~Lifting() override { ++*count_; }

    private:
        std::shared_ptr<std::atomic<int>> count_;
    };
    // The expectations are matched by value, one call each, so applying a limit a second time
    // would fail the test.
    EXPECT_CALL(*publication.publisher, LimitBandwidth(2000)).WillOnce([firstLift](uint64_t) {
        return std::make_unique<Lifting>(firstLift);
    });
    EXPECT_CALL(*publication.publisher, LimitBandwidth(1000)).WillOnce([secondLift](uint64_t) {
        return std::make_unique<Lifting>(secondLift);
    });
    Answer(0, RequestStatus::kOk, publication.handle);
    publisher_ = Published();
    auto high = publisher_->LimitBandwidth(2000);
    auto low = publisher_->LimitBandwidth(1000);
    Drain();
    // The first limit is lifted as soon as the second replaces it, although the test still holds
    // high.
    EXPECT_EQ(firstLift->load(), 1);
    high.reset();
    Drain();
    // Releasing the outdated handle must not touch the limit that took its place.
    EXPECT_EQ(secondLift->load(), 0);
    low.reset();
    Drain();
    // low belongs to the current limit, so releasing it lifts that limit, and exactly once.
    EXPECT_EQ(secondLift->load(), 1);
}

// Destruction stops the publisher and commits the member without its stream; on the room service's own
// thread it does so without waiting for an answer that thread would have to deliver.
TEST_F(RoomPublisherTest, DestructionCommitsTheFinalMember) {
    struct Row {
        const char* name;
        bool onServiceThread;
    };
    for (const Row& row : {Row{"application thread", false}, Row{"room service thread", true}}) {
        SCOPED_TRACE(row.name);
        // Both rows use one fixture, so the streams are emptied to give the second row the same
        // start as the first.
        self_->GetObservableStreams()->SetValue({});
        // Commits and Publish calls add up over the rows. The first row starts at 0 for both,
        // while the second continues from what the first left behind, so the checks below are
        // relative to these two counts.
        const size_t before = self_->Commits().size();
        const size_t publishCalls = express_->Count();
        // Start is not used, for two reasons. Its wait would end at once in the second row, where
        // calls are already recorded, and it stores the publisher in outcome_.values, which would
        // keep it alive when publisher_ is released.
        subscription_ =
            Create(Options(), room_)
                ->Subscribe(observable::Subscriber<Publisher, RequestStatus>([this](const Publisher& value) {
                    std::lock_guard<std::mutex> lock(outcome_.mutex);
                    publisher_ = value;
                    outcome_.condition.notify_all();
                }));
        ASSERT_TRUE(tavrin::test::WaitUntil([&] { return express_->Count() > publishCalls; }));
        auto publication = NewPublication(std::string("stream-x-") + row.name);
        // The count taken before subscribing is the index of the new call, for example 0 in the
        // first row.
        Answer(publishCalls, RequestStatus::kOk, publication.handle);
        ASSERT_TRUE(tavrin::test::WaitUntil([this] {
            std::lock_guard<std::mutex> lock(outcome_.mutex);
            return publisher_ != nullptr;
        }));
        // The announcement has to be recorded before the release, so that commit before + 2 is the
        // one made by the destruction.
        ASSERT_TRUE(self_->WaitForCommits(before + 1));
        EXPECT_CALL(*publication.publisher, Stop("ended")).Times(::testing::AtLeast(1));

        const auto started = std::chrono::steady_clock::now();
        if (row.onServiceThread) {
            Publisher last;
            {
                std::lock_guard<std::mutex> lock(outcome_.mutex);
                // Moves the reference out under the lock, so the release can happen on the service
                // thread without holding the mutex.
                last.swap(publisher_);
            }
            std::promise<void> done;
            // last and done are captured by reference, which works because this block waits for
            // done before it ends.
            serviceThread_->Dispatch(
                [&last, &done] {
                    last.reset();
                    done.set_value();
                },
                "release");
            done.get_future().wait();
        } else {
            std::lock_guard<std::mutex> lock(outcome_.mutex);
            publisher_.reset();
        }
        // The member's answers are delivered on the service thread, so a destructor waiting there
        // for one would hold up the very thread it depends on. The limit makes such a wait show.
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
        ASSERT_TRUE(self_->WaitForCommits(before + 2));
        // The final commit has neither the stream nor the publishing role; Audience is the role
        // the member had before publishing.
        EXPECT_TRUE(self_->Commits().back().streamUris.empty());
        EXPECT_EQ(self_->Commits().back().role, tavrin::room::MemberRole::Audience);
        ::testing::Mock::VerifyAndClearExpectations(publication.publisher.get());
    }
}

// In a channel the member waits for the first wildcard tokens; the announced stream then carries them, minted
// for any session and for this stream, and stopping ends the generation.
TEST_F(RoomPublisherTest, AnnouncesWildcardTokensInAChannel) {
    api::test::AdminApiTestServer server("", "", "", "");
    std::shared_ptr<api::authentication::AdminApi> admin;
    ASSERT_TRUE(api::authentication::AdminApi::TryCreate(
        system::Uri("wss://kovra.example.com/ws"), system::Uri(server.Url("/tokens")), boost::none, {}, boost::none,
        boost::none, boost::none, false, api::authentication::AdminApi::Services::FromContext(*context_), logger_,
        &admin));
    ASSERT_TRUE(admin->IsAvailable());
    // Both replacements are made before PublishFirst, because Create passes the current values on
    // to the factory.
    adminApi_ = std::shared_ptr<const api::authentication::AdminApi>(admin);
    generators_ =
        std::make_shared<const api::express::WildcardTokenGeneratorFactory>(timers_, admin, observables_, logger_);
    // Rooms of one id count as the same value: the active room is replaced through none.
    room_->SetActiveRoom("");
    room_->SetActiveRoom(kRoomPublisherRoomId, tavrin::room::RoomType::Channel);
    auto options = Options();
    // This test sets both conditions, the channel type of the room and this option, before it
    // publishes.
    options->EnableWildcardTokens = true;

    publisher_ = PublishFirst(options, "stream-w");
    ASSERT_TRUE(publisher_);
    // The stream is published and the dispatcher drained, but no tokens have arrived, so the
    // member has not been announced yet.
    EXPECT_TRUE(self_->Commits().empty());
    ASSERT_TRUE(tavrin::test::WaitUntil([this] {
        // Advancing by zero on each poll leaves the manual clock where it is, so a renewal due at
        // a later time is not set off while the test waits for the first tokens.
        timers_->AdvanceBy(std::chrono::milliseconds(0));
        return !self_->Commits().empty();
    }));
    const auto announced = api::express::KovraStreamUri::TryParse(self_->Commits().front().streamUris.at(0));
    ASSERT_TRUE(announced);
    EXPECT_EQ(announced->streamId, "stream-w");
    // The fallback text makes a missing parameter show up as a plain mismatch.
    EXPECT_EQ(announced->TryGetParameter(api::express::KovraStreamUriParameter::kStreamToken).value_or("none"),
              "stream-token-*");
    ASSERT_FALSE(server.Requests().empty());
    const auto& body = *server.Requests().front().json;
    EXPECT_STREQ(body["sessionId"].GetString(), "*");
    EXPECT_STREQ(body["originStreamId"].GetString(), "stream-w");

    publisher_->Stop("user");
    Drain();
    // Taken after the stop has been processed, so requests made before it are not mistaken for new
    // ones.
    const size_t requests = server.CountRequests();
    // Moves the clock by 600000 ms, twice the interval passed to Create, so a generation that was
    // still running would have had time for another request.
    timers_->AdvanceBy(std::chrono::milliseconds(300000) * 2);
    Drain();
    EXPECT_EQ(server.CountRequests(), requests);
    publisher_.reset();
}

}  // namespace
}  // namespace test
}  // namespace sdk
}  // namespace tavrin
