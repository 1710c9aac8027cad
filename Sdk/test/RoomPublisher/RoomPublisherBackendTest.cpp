#include "../Api/Kovra/Session/SessionFixture.h"
#include "RoomPublisherFixture.h"

#include "Api/Authentication/AdminApi.h"
#include "Api/Express/KovraStreamUri.h"
#include "Api/Protocol/ProtocolRegistry.h"
#include "Api/Room/RoomOptions.h"
#include "Api/Room/RoomParticipantInfoObservableFactory.h"
#include "Sdk/Express/StreamSelectionStrategy.h"
#include "Sdk/Kovra/StreamEndedReason.h"
#include "Sdk/Kovra/SubscribeOptions.h"

#include "Common/Logging/Logger.h"
#include "Common/Threading/IDispatcherFactory.h"

#include "RoomKnobs.h"

#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>

namespace tavrin {
namespace sdk {
namespace test {

namespace {

using RequestStatus = tavrin::common::RequestStatus;
using Publisher = std::shared_ptr<tavrin::express::ExpressPublisher>;
using PublisherTracks = std::vector<std::shared_ptr<tavrin::kovra::MediaStreamTrack>>;

// A room publisher over the SDK's room service of a session of the embedded backend. Its publications are the
// session's own streams, published from a remote URI; the test plays the session Express layer's part.
class RoomPublisherBackendTest : public SessionFixture {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        backend_->SetRoomKnobs(testbackend::RoomKnobs());
    }

    void TearDown() override {
        roomService_.reset();
        roomDispatcher_.reset();
        keep_.clear();
        context_.reset();
        SessionFixture::TearDown();
    }

    std::shared_ptr<api::room::RoomService> NewRoomService(const std::shared_ptr<KovraServer>& session,
                                                           const std::string& id) {
        const auto protocol = *context_->GetProtocolRegistry()->TryGetProtocol(*session);
        const auto& dispatchers = context_->GetDispatcherFactory();
        const auto dispatcher = dispatchers->CreateWaitableDispatcher(
            dispatchers->EnsureThreadSafety(dispatchers->CreateProducerConsumerBasedDispatcher(
                10, "RoomService:" + id, threading::ProducerConsumerOverflowPolicy::Fail, false)));
        roomDispatcher_ = dispatcher;
        auto services = api::room::RoomService::Services::ForContext(context_);
        services.timerFactory = roomTimers_;
        const auto participantInfo = std::make_shared<api::room::RoomParticipantInfoObservableFactory>(
            protocol, roomTimers_, services.timeProvider, context_->GetObservableFactory(),
            context_->GetDisposableFactory(), dispatchers, logger_);
        return api::room::RoomService::CreateRoomService(protocol, dispatcher, participantInfo, context_, services,
                                                         logger_);
    }

    // An admin client of the backend; null when it cannot be made.
    std::shared_ptr<api::authentication::AdminApi> NewAdmin() {
        std::shared_ptr<api::authentication::AdminApi> admin;
        EXPECT_TRUE(api::authentication::AdminApi::TryCreate(
            system::Uri(backend_->GetBaseUri()), system::Uri(backend_->GetBaseUri() + "/backend/"), boost::none, {},
            boost::none, boost::none, boost::none, false,
            api::authentication::AdminApi::Services::FromContext(*context_), logger_, &admin));
        return admin;
    }

    // The dispatcher a room publisher of the room runs on.
    auto NewPublisherDispatcher(const std::string& roomId) {
        const auto& dispatchers = context_->GetDispatcherFactory();
        return dispatchers->CreateWaitableDispatcher(
            dispatchers->EnsureThreadSafety(dispatchers->CreateProducerConsumerBasedDispatcher(
                32, roomId + "-ExpressPublisher", threading::ProducerConsumerOverflowPolicy::Fail, false)));
    }

    // Creates a room and joins it with the room service; the room.
    std::shared_ptr<tavrin::room::Room> JoinNewRoom() {
        const std::string alias =
            "room-publisher-" + std::to_string(getpid()) + "-" + std::to_string(NowMilliseconds());
        const auto joined = std::make_shared<std::promise<std::shared_ptr<tavrin::room::Room>>>();
        roomService_->CreateRoom(
            std::make_shared<api::room::RoomOptions>(std::string("Name"), alias, boost::none,
                                                     tavrin::room::RoomType::MultiPartyChat, boost::none),
            [this, alias, joined](const std::shared_ptr<tavrin::room::RoomService>&, const RequestStatus& status,
                                  const std::shared_ptr<tavrin::room::Room>&) {
                EXPECT_EQ(status, RequestStatus::kOk);
                roomService_->JoinRoom(
                    "", alias,
                    [joined](const std::shared_ptr<tavrin::room::RoomService>&, const RequestStatus& status,
                             const std::shared_ptr<tavrin::room::Room>& room) {
                        EXPECT_EQ(status, RequestStatus::kOk);
                        joined->set_value(room);
                    });
            });
        auto joinedRoom = joined->get_future();
        if (joinedRoom.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
            ADD_FAILURE() << "not joined";
            return nullptr;
        }
        return joinedRoom.get();
    }

    // The session's publication of a remote source, as the session Express layer hands it over.
    std::shared_ptr<api::express::ExpressPublisher> NewHandle(const std::shared_ptr<KovraServer>& session,
                                                              const std::string& sessionId, std::string* streamId) {
        std::shared_ptr<tavrin::kovra::Publisher> publisher;
        *streamId = PublishRemote(session, sessionId, &publisher);
        auto stream = std::make_shared<::testing::NiceMock<MockMediaStream>>();
        auto video = std::make_shared<::testing::NiceMock<MockMediaStreamTrack>>();
        // Each publication's track starts enabled.
        videoEnabled_ = std::make_shared<std::atomic<bool>>(true);
        const auto enabled = videoEnabled_;
        ON_CALL(*video, IsEnabled()).WillByDefault([enabled] { return enabled->load(); });
        ON_CALL(*video, SetEnabled(::testing::_)).WillByDefault([enabled](bool value) { enabled->store(value); });
        ON_CALL(*stream, GetVideoTracks()).WillByDefault(::testing::Return(PublisherTracks{video}));
        ON_CALL(*stream, GetObservableEndedInfo()).WillByDefault(::testing::Return(streamEnded_));
        keep_.push_back(stream);
        return api::express::ExpressPublisher::CreateExpressPublisher(
            publisher, monitor_, true, disposables_, context_, std::shared_ptr<tavrin::kovra::MediaStream>(stream),
            boost::none);
    }

    // A publication of a room publisher with wildcard tokens minted by the admin client, timed by `tokenTimers`;
    // with `selectsStreams` it also searches the room for similar streams. The subscription keeps it going.
    struct WildcardPublication {
        std::unique_ptr<disposable::IDisposable> subscription;
        Publisher publisher;
        std::shared_ptr<api::express::ExpressPublisher> handle;
        std::string streamId;
    };
    WildcardPublication PublishWithWildcardTokens(const std::shared_ptr<KovraServer>& session,
                                                  const std::string& sessionId,
                                                  const std::shared_ptr<api::express::PublishToRoomOptions>& options,
                                                  const std::shared_ptr<api::authentication::AdminApi>& admin,
                                                  const std::shared_ptr<tavrin::test::ManualTimerFactory>& tokenTimers,
                                                  bool selectsStreams) {
        const std::string roomId = options->RoomId.value_or("");
        options->EnableWildcardTokens = true;
        options->PublishOptions =
            std::shared_ptr<const tavrin::express::PublishOptions>(std::make_shared<api::express::PublishOptions>());
        const auto express = std::make_shared<RoomPublisherSessionExpress>();
        std::promise<Publisher> first;
        WildcardPublication publication;
        publication.subscription =
            api::express::ExpressToRoomPublisher::CreateExpressToRoomPublisher(
                std::chrono::milliseconds(300000), std::shared_ptr<const api::authentication::AdminApi>(admin),
                roomService_, std::make_shared<RoomPublisherRoomExpress>(express),
                [](const RequestStatus&, const std::shared_ptr<tavrin::room::RoomService>&, const Publisher&) {},
                NewPublisherDispatcher(roomId), options, {"roomId:" + roomId}, disposables_, observables_,
                selectsStreams ? context_->GetSdkToCommonObservableAdapterFactory() : nullptr,
                selectsStreams ? context_->GetStreamSelectorUtilities() : nullptr,
                std::make_shared<const api::express::WildcardTokenGeneratorFactory>(tokenTimers, admin, observables_,
                                                                                    logger_),
                nullptr, std::make_shared<RoomPublisherApplicationStatus>(observables_),
                context_->GetObservablePropertyFactory(), logger_)
                ->Subscribe(observable::Subscriber<Publisher, RequestStatus>(
                    [&first](const Publisher& publisher) { first.set_value(publisher); }));
        EXPECT_TRUE(tavrin::test::WaitUntil([&] { return express->Count() == 1; }));
        if (express->Count() != 1) {
            return publication;
        }
        publication.handle = NewHandle(session, sessionId, &publication.streamId);
        express->Call(0).callback(RequestStatus::kOk, publication.handle);
        auto published = first.get_future();
        EXPECT_EQ(published.wait_for(std::chrono::seconds(10)), std::future_status::ready);
        if (published.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
            publication.publisher = published.get();
        }
        return publication;
    }

    // The stream id of a remote publication whose token carries these capabilities.
    std::string PublishRemoteWith(const std::shared_ptr<KovraServer>& session, const std::string& sessionId,
                                  const std::vector<std::string>& capabilities,
                                  std::shared_ptr<tavrin::kovra::Publisher>* publisher) {
        testbackend::TokenClaims claims;
        claims.type = "stream";
        claims.sessionId = sessionId;
        claims.capabilities = capabilities;
        claims.expires = NowMilliseconds() + 3600000;
        Answers published;
        session->Publish(backend_->MintToken(claims), "rtmp://media.example.com/live/one", published.Publication(), {});
        const auto answer = published.Wait();
        EXPECT_EQ(answer.status, RequestStatus::kOk);
        *publisher = std::static_pointer_cast<tavrin::kovra::Publisher>(answer.object);
        return *publisher ? (*publisher)->GetStreamId() : std::string();
    }

    // The answer to the viewer's subscription to the origin with this token; its objects released.
    static RequestStatus SubscribeStatus(const std::shared_ptr<KovraServer>& viewer, const std::string& token,
                                         const std::string& origin) {
        Answers subscribed;
        tavrin::kovra::SubscribeOptions subscribeOptions;
        subscribeOptions.OriginStreamId = origin;
        viewer->Subscribe(token, subscribed.Subscription(), subscribeOptions);
        const RequestStatus status = subscribed.Wait().status;
        subscribed.ReleaseObjects();
        return status;
    }

    // The member as the backend keeps it.
    boost::optional<roomapi::Member> Stored(const std::string& roomId, const std::string& sessionId) {
        const auto room = backend_->InspectRoom(roomId);
        if (room) {
            for (const auto& member : room->members()) {
                if (member.sessionid() == sessionId) {
                    return member;
                }
            }
        }
        return boost::none;
    }

    bool StoredStreams(const std::string& roomId, const std::string& sessionId, const std::vector<std::string>& uris) {
        return tavrin::test::WaitUntil([&] {
            const auto member = Stored(roomId, sessionId);
            if (!member || member->streams_size() != static_cast<int>(uris.size())) {
                return false;
            }
            for (int index = 0; index < member->streams_size(); ++index) {
                if (member->streams(index).uri() != uris[index]) {
                    return false;
                }
            }
            return true;
        });
    }

    std::shared_ptr<api::SdkContext> context_ =
        api::SdkContextProvider::instance_->GetOrCreateContext(api::SdkContext::Options::kDefault, nullptr);
    const std::shared_ptr<const disposable::DisposableFactory> disposables_ = context_->GetDisposableFactory();
    const std::shared_ptr<const observable::ObservableFactory> observables_ = context_->GetObservableFactory();
    const std::shared_ptr<logging::Logger> logger_ =
        std::make_shared<logging::Logger>("RoomPublisherBackend", boost::none, false);
    const std::shared_ptr<tavrin::test::ManualTimerFactory> roomTimers_ =
        std::make_shared<tavrin::test::ManualTimerFactory>();
    const std::shared_ptr<ExpressRecordingStreamMonitor> monitor_ = std::make_shared<ExpressRecordingStreamMonitor>();
    const std::shared_ptr<ExpressFakeObservable<tavrin::kovra::MediaStreamEndedInfo>> streamEnded_ =
        std::make_shared<ExpressFakeObservable<tavrin::kovra::MediaStreamEndedInfo>>();
    // The video track of the latest publication.
    std::shared_ptr<std::atomic<bool>> videoEnabled_;
    std::vector<std::shared_ptr<void>> keep_;
    std::shared_ptr<api::room::RoomService::Dispatcher> roomDispatcher_;
    std::shared_ptr<api::room::RoomService> roomService_;
};

// The member's stream and role reach the backend, a viewer subscribes to the announced stream, a forced
// re-join restarts the publication with the video still disabled, and destruction withdraws the stream.
TEST_F(RoomPublisherBackendTest, PublishesIntoARoomAcrossARejoin) {
    std::string sessionId;
    const auto session = StartedSession(&sessionId);
    roomService_ = NewRoomService(session, sessionId);
    const auto room = JoinNewRoom();
    ASSERT_TRUE(room);
    const std::string roomId = room->GetRoomId();

    const auto express = std::make_shared<RoomPublisherSessionExpress>();
    const auto dispatcher = NewPublisherDispatcher(roomId);
    auto options = std::make_shared<api::express::PublishToRoomOptions>();
    options->RoomId = roomId;
    options->ScreenName = std::string("Publisher");
    options->PublishOptions =
        std::shared_ptr<const tavrin::express::PublishOptions>(std::make_shared<api::express::PublishOptions>());
    std::mutex mutex;
    std::vector<Publisher> outcomes;
    const auto record = [&mutex, &outcomes](const RequestStatus& status,
                                            const std::shared_ptr<tavrin::room::RoomService>&,
                                            const Publisher& publisher) {
        EXPECT_EQ(status, RequestStatus::kOk);
        std::lock_guard<std::mutex> lock(mutex);
        outcomes.push_back(publisher);
    };
    const auto count = [&mutex, &outcomes] {
        std::lock_guard<std::mutex> lock(mutex);
        return outcomes.size();
    };
    auto subscription = api::express::ExpressToRoomPublisher::CreateExpressToRoomPublisher(
                            std::chrono::milliseconds(300000), boost::none, roomService_,
                            std::make_shared<RoomPublisherRoomExpress>(express), record, dispatcher, options,
                            {"roomId:" + roomId}, disposables_, observables_, nullptr, nullptr, nullptr, nullptr,
                            std::make_shared<RoomPublisherApplicationStatus>(observables_),
                            context_->GetObservablePropertyFactory(), logger_)
                            ->Subscribe(observable::Subscriber<Publisher, RequestStatus>(
                                [&](const Publisher& publisher) { record(RequestStatus::kOk, nullptr, publisher); }));
    ASSERT_TRUE(tavrin::test::WaitUntil([&] { return express->Count() == 1; }));
    std::string firstStreamId;
    const auto firstHandle = NewHandle(session, sessionId, &firstStreamId);
    express->Call(0).callback(RequestStatus::kOk, firstHandle);
    ASSERT_TRUE(tavrin::test::WaitUntil([&] { return count() == 1; }));
    Publisher publisher;
    {
        std::lock_guard<std::mutex> lock(mutex);
        publisher = outcomes.front();
    }
    const std::string firstUri = api::express::KovraStreamUri(firstStreamId, {}).ToUri().GetText();
    ASSERT_TRUE(StoredStreams(roomId, sessionId, {firstUri}));
    auto stored = Stored(roomId, sessionId);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->role(), roomapi::Presenter);
    EXPECT_EQ(stored->screenname(), "Publisher");

    // A viewer subscribes to the stream that the member announces.
    std::string viewerId;
    const auto viewer = StartedSession(&viewerId);
    const auto announced = api::express::KovraStreamUri::TryParse(stored->streams(0).uri());
    ASSERT_TRUE(announced);
    EXPECT_EQ(SubscribeStatus(viewer, StreamToken(viewerId, announced->streamId), announced->streamId),
              RequestStatus::kOk);

    // Muted video, then the connection drops and the room is re-joined: the publication restarts.
    publisher->DisableVideo();
    ASSERT_TRUE(tavrin::test::WaitUntil([&] {
        const auto member = Stored(roomId, sessionId);
        return member && member->streams_size() == 1 && member->streams(0).videostate() == roomapi::TrackDisabled;
    }));
    std::atomic<int> restarts{0};
    ASSERT_TRUE(backend_->DropConnection(sessionId));
    ASSERT_TRUE(tavrin::test::WaitUntil(
        [&] {
            timers_->AdvanceBy(std::chrono::milliseconds(500));
            return firstHandle->HasEnded();
        },
        std::chrono::seconds(30)));
    // The stream monitoring reports the end that the room publisher caused.
    (*express->Call(0).options->StreamEndedCallback)(
        static_cast<tavrin::kovra::StreamEndedReason>(6), "room-rejoined",
        std::make_shared<api::common::OptionalAction>([&restarts] { ++restarts; }));
    ASSERT_TRUE(tavrin::test::WaitUntil([&] { return restarts.load() == 1; }));
    std::string secondStreamId;
    const auto secondHandle = NewHandle(session, sessionId, &secondStreamId);
    express->Call(0).callback(RequestStatus::kOk, secondHandle);
    ASSERT_TRUE(tavrin::test::WaitUntil([&] { return count() == 2; }));
    const std::string secondUri = api::express::KovraStreamUri(secondStreamId, {}).ToUri().GetText();
    ASSERT_TRUE(StoredStreams(roomId, sessionId, {secondUri}));
    stored = Stored(roomId, sessionId);
    EXPECT_EQ(stored->streams(0).videostate(), roomapi::TrackDisabled);
    EXPECT_FALSE(videoEnabled_->load());
    EXPECT_EQ(publisher->GetStreamId(), secondStreamId);

    // Destruction stops the publication and takes the stream off the member.
    {
        std::lock_guard<std::mutex> lock(mutex);
        outcomes.clear();
    }
    // The room service's clock stands still: every update is answered (a dropped connection fails the ones
    // it carried), so none may end in a time-out that only a clock running ahead of the answers would bring.
    std::atomic<bool> destroyed{false};
    std::thread destroyer([&publisher, &destroyed] {
        publisher.reset();
        destroyed = true;
    });
    EXPECT_TRUE(tavrin::test::WaitUntil(
        [&] {
            const auto member = Stored(roomId, sessionId);
            return destroyed && member && member->streams_size() == 0;
        },
        std::chrono::seconds(30)));
    destroyer.join();
    stored = Stored(roomId, sessionId);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->role(), roomapi::Audience);
    // The publication ends with the backend's answer to its stop.
    EXPECT_TRUE(tavrin::test::WaitUntil([&] { return secondHandle->HasEnded(); }));
}

// The echo of an earlier update reaches the room service's thread after the self member was edited and before
// the commit of the edits: the commit still sends what was committed, not the echo's older streams and role.
TEST_F(RoomPublisherBackendTest, ACommitSendsTheEditsThatAnEarlierEchoOvertakes) {
    std::string sessionId;
    const auto session = StartedSession(&sessionId);
    roomService_ = NewRoomService(session, sessionId);
    const auto room = JoinNewRoom();
    ASSERT_TRUE(room);
    const std::string roomId = room->GetRoomId();
    // The echoes of this room trail the answers, so that an echo can be held back behind a blocked service.
    testbackend::RoomKnobs knobs;
    knobs.roomId = roomId;
    knobs.eventDelay = std::chrono::milliseconds(200);
    backend_->SetRoomKnobs(knobs);
    const std::string uri = api::express::KovraStreamUri("stream-echo", {}).ToUri().GetText();
    const auto commit = [](const std::shared_ptr<tavrin::room::Member>& member) {
        auto outcome = std::make_shared<std::promise<RequestStatus>>();
        member->CommitChanges(
            [outcome](const RequestStatus& status, const std::string&) { outcome->set_value(status); });
        auto future = outcome->get_future();
        EXPECT_EQ(future.wait_for(std::chrono::seconds(20)), std::future_status::ready);
        return future.get();
    };

    const auto self = roomService_->GetSelf();
    self->GetObservableStreams()->SetValue(
        {roomService_->CreateStream(uri, tavrin::room::StreamType::User, tavrin::room::TrackState::TrackEnabled,
                                    tavrin::room::TrackState::TrackEnabled)});
    self->GetObservableRole()->SetValue(tavrin::room::MemberRole::Presenter);
    // Armed before the commit: the echo may arrive as soon as the answer did.
    std::atomic<bool> echoed{false};
    const auto protocol = roomService_->GetProtocol();
    const auto echoes = protocol->RegisterRoomEventHandler(
        [&echoed, sessionId, uri](const api::protocol::IProtocol&, const api::protocol::RoomEventData& event) {
            for (const auto& member : event.Members) {
                if (member.SessionId == sessionId && member.Streams.size() == 1 && member.Streams[0].Uri == uri) {
                    echoed = true;
                }
            }
            return true;
        });
    ASSERT_EQ(commit(self), RequestStatus::kOk);
    // The service's thread is held until the echo is queued: it is applied after the edits and their commit's call.
    const auto gate = std::make_shared<std::promise<void>>();
    std::shared_future<void> opened = gate->get_future().share();
    roomDispatcher_->GetDispatcher()->Dispatch([opened] { opened.wait(); }, "gate");
    self->GetObservableStreams()->SetValue({});
    self->GetObservableRole()->SetValue(tavrin::room::MemberRole::Audience);
    ASSERT_TRUE(tavrin::test::WaitUntil([&echoed] { return echoed.load(); }));
    // Committed while the echo still waits: the service handles it first, then the commit.
    const auto withdrawn = std::make_shared<std::promise<RequestStatus>>();
    self->CommitChanges([withdrawn](const RequestStatus& status, const std::string&) { withdrawn->set_value(status); });
    gate->set_value();
    auto answered = withdrawn->get_future();
    ASSERT_EQ(answered.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    EXPECT_EQ(answered.get(), RequestStatus::kOk);
    const auto stored = Stored(roomId, sessionId);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->streams_size(), 0);
    EXPECT_EQ(stored->role(), roomapi::Audience);
}

// With wildcard tokens the announced stream carries tokens minted for any session by the admin API, and a
// viewer subscribes with the announced one, which it did not ask for itself.
TEST_F(RoomPublisherBackendTest, AViewerSubscribesWithTheAnnouncedWildcardToken) {
    std::string sessionId;
    const auto session = StartedSession(&sessionId);
    roomService_ = NewRoomService(session, sessionId);
    const auto room = JoinNewRoom();
    ASSERT_TRUE(room);
    const std::string roomId = room->GetRoomId();

    const std::shared_ptr<api::authentication::AdminApi> admin = NewAdmin();
    ASSERT_TRUE(admin);
    const auto tokenTimers = std::make_shared<tavrin::test::ManualTimerFactory>();
    auto options = std::make_shared<api::express::PublishToRoomOptions>();
    options->RoomId = roomId;
    auto publication = PublishWithWildcardTokens(session, sessionId, options, admin, tokenTimers, false);
    ASSERT_TRUE(publication.publisher);
    const std::string streamId = publication.streamId;
    Publisher publisher = std::move(publication.publisher);

    boost::optional<std::string> token;
    ASSERT_TRUE(tavrin::test::WaitUntil([&] {
        tokenTimers->AdvanceBy(std::chrono::milliseconds(0));
        const auto member = Stored(roomId, sessionId);
        if (!member || member->streams_size() != 1) {
            return false;
        }
        const auto uri = api::express::KovraStreamUri::TryParse(member->streams(0).uri());
        token = uri ? uri->TryGetParameter(api::express::KovraStreamUriParameter::kStreamToken) : boost::none;
        return uri && uri->streamId == streamId && token;
    }));
    EXPECT_GE(backend_->GetAdminRoutes().GetRequestCount(), 1);

    std::string viewerId;
    const auto viewer = StartedSession(&viewerId);
    EXPECT_EQ(SubscribeStatus(viewer, *token, streamId), RequestStatus::kOk);

    // The same token does not publish.
    Answers refused;
    viewer->Publish(*token, "rtmp://media.example.com/live/two", refused.Publication(), {});
    EXPECT_NE(refused.Wait().status, RequestStatus::kOk);
    refused.ReleaseObjects();
    publisher.reset();
}

// The admin routes mint tokens for any session that subscribe to the origin and its alternates only, and play
// a streak of failures, which the admin client retries through up to its last attempt.
TEST_F(RoomPublisherBackendTest, AdminTokensForAnySessionSubscribeToTheirOriginsOnly) {
    std::string sessionId;
    const auto session = StartedSession(&sessionId);
    std::shared_ptr<tavrin::kovra::Publisher> origin;
    std::shared_ptr<tavrin::kovra::Publisher> alternate;
    std::shared_ptr<tavrin::kovra::Publisher> other;
    // Published for live streaming, which the tokens below ask for.
    const std::string originId = PublishRemoteWith(session, sessionId, {"streaming"}, &origin);
    const std::string alternateId = PublishRemoteWith(session, sessionId, {"streaming"}, &alternate);
    const std::string otherId = PublishRemoteWith(session, sessionId, {"streaming"}, &other);
    const std::shared_ptr<api::authentication::AdminApi> admin = NewAdmin();
    ASSERT_TRUE(admin);
    // One request's outcome: the token, or the status.
    const auto request = [&admin](int failures) {
        backend_->GetAdminRoutes().SetFailureStreak(failures, 500);
        auto outcome = std::make_shared<std::promise<std::pair<RequestStatus, std::string>>>();
        auto subscription = admin->CreateStreamTokenForSubscribing("*", {"streaming"}, "", {})
                                ->Subscribe(observable::Subscriber<std::string, RequestStatus>(
                                    [outcome](const std::string& token) {
                                        outcome->set_value({RequestStatus::kOk, token});
                                    },
                                    [] {},
                                    [outcome](const RequestStatus& status) {
                                        outcome->set_value({status, ""});
                                    }));
        auto future = outcome->get_future();
        EXPECT_EQ(future.wait_for(std::chrono::seconds(20)), std::future_status::ready);
        return future.get();
    };
    struct Row {
        int failures;
        RequestStatus expected;
    };
    // Without an origin a token for any session is refused; the streak goes first.
    for (const Row& row :
         {Row{0, RequestStatus::kBadRequest}, Row{3, RequestStatus::kBadRequest}, Row{4, RequestStatus::kFailed}}) {
        SCOPED_TRACE(row.failures);
        EXPECT_EQ(request(row.failures).first, row.expected);
    }
    backend_->GetAdminRoutes().SetFailureStreak(0, 500);

    auto minted = std::make_shared<std::promise<std::string>>();
    auto subscription = admin->CreateStreamTokenForSubscribing("*", {"streaming"}, originId, {alternateId})
                            ->Subscribe(observable::Subscriber<std::string, RequestStatus>(
                                [minted](const std::string& token) { minted->set_value(token); }, [] {},
                                [minted](const RequestStatus&) { minted->set_value(""); }));
    auto token = minted->get_future();
    ASSERT_EQ(token.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    const std::string wildcard = token.get();
    ASSERT_FALSE(wildcard.empty());

    std::string viewerId;
    const auto viewer = StartedSession(&viewerId);
    struct Subscription {
        std::string streamId;
        bool accepted;
    };
    for (const auto& row :
         {Subscription{originId, true}, Subscription{alternateId, true}, Subscription{otherId, false}}) {
        SCOPED_TRACE(row.streamId);
        EXPECT_EQ(SubscribeStatus(viewer, wildcard, row.streamId) == RequestStatus::kOk, row.accepted);
    }
}

// Viewers that select by high availability get tokens that also reach the room's similar streams: an active
// stream of another presenter of the same priority becomes an alternate origin of the announced tokens, so a
// viewer subscribes to it with the publisher's token.
TEST_F(RoomPublisherBackendTest, AnnouncedTokensAlsoReachTheSimilarStreamsOfTheRoom) {
    std::string sessionId;
    const auto session = StartedSession(&sessionId);
    roomService_ = NewRoomService(session, sessionId);
    const auto room = JoinNewRoom();
    ASSERT_TRUE(room);
    const std::string roomId = room->GetRoomId();
    // The similar stream: published by another session, announced by a presenter of the same priority.
    std::string otherId;
    const auto other = StartedSession(&otherId);
    std::shared_ptr<tavrin::kovra::Publisher> similar;
    const std::string similarId = PublishRemote(other, otherId, &similar);
    ASSERT_FALSE(similarId.empty());
    roomapi::Member scripted;
    scripted.set_sessionid("similar-presenter");
    scripted.set_screenname("Primary two");
    scripted.set_role(roomapi::Presenter);
    scripted.set_state(roomapi::Active);
    scripted.set_lastupdate(NowMilliseconds());
    auto* announcedStream = scripted.add_streams();
    announcedStream->set_type(roomapi::User);
    announcedStream->set_uri(api::express::KovraStreamUri(similarId, {}).ToUri().GetText());
    announcedStream->set_audiostate(roomapi::TrackEnabled);
    announcedStream->set_videostate(roomapi::TrackEnabled);
    ASSERT_TRUE(backend_->SetScriptedMember(roomId, scripted));

    const std::shared_ptr<api::authentication::AdminApi> admin = NewAdmin();
    ASSERT_TRUE(admin);
    const auto tokenTimers = std::make_shared<tavrin::test::ManualTimerFactory>();
    auto options = std::make_shared<api::express::PublishToRoomOptions>();
    options->RoomId = roomId;
    options->ScreenName = std::string("Primary");
    options->ViewerStreamSelectionStrategy = tavrin::express::StreamSelectionStrategy::HighAvailability;
    auto publication = PublishWithWildcardTokens(session, sessionId, options, admin, tokenTimers, true);
    ASSERT_TRUE(publication.publisher);
    Publisher publisher = std::move(publication.publisher);

    // The first set is made before the search has found anything; a later one names the similar stream.
    std::string viewerId;
    const auto viewer = StartedSession(&viewerId);
    std::string tried;
    bool reached = false;
    EXPECT_TRUE(tavrin::test::WaitUntil(
        [&] {
            tokenTimers->AdvanceBy(std::chrono::milliseconds(0));
            const auto member = Stored(roomId, sessionId);
            if (!member || member->streams_size() != 1) {
                return false;
            }
            const auto uri = api::express::KovraStreamUri::TryParse(member->streams(0).uri());
            const auto token =
                uri ? uri->TryGetParameter(api::express::KovraStreamUriParameter::kStreamToken) : boost::none;
            if (!token || *token == tried) {
                return false;
            }
            tried = *token;
            reached = SubscribeStatus(viewer, *token, similarId) == RequestStatus::kOk;
            return reached;
        },
        std::chrono::seconds(20)));
    EXPECT_TRUE(reached);
    publisher.reset();
}

// A token for any session subscribes only in a way its origin is published for: real-time and broadcast always,
// live streaming with "streaming", with DRM also with "drm"; the viewer's own tokens are not judged so.
TEST_F(RoomPublisherBackendTest, AWildcardTokenSubscribesInTheWaysItsOriginOffers) {
    std::string sessionId;
    const auto session = StartedSession(&sessionId);
    std::shared_ptr<tavrin::kovra::Publisher> plain;
    std::shared_ptr<tavrin::kovra::Publisher> live;
    std::shared_ptr<tavrin::kovra::Publisher> protectedLive;
    const std::string plainId = PublishRemoteWith(session, sessionId, {}, &plain);
    const std::string liveId = PublishRemoteWith(session, sessionId, {"streaming"}, &live);
    const std::string protectedId = PublishRemoteWith(session, sessionId, {"streaming", "drm"}, &protectedLive);
    ASSERT_FALSE(plainId.empty() || liveId.empty() || protectedId.empty());

    std::string viewerId;
    const auto viewer = StartedSession(&viewerId);
    using Kind = std::vector<std::string>;
    const Kind realTime;
    const Kind broadcast{"broadcast"};
    const Kind streaming{"streaming"};
    const Kind openAccess{"streaming", "drm-open-access"};
    const Kind hollywood{"streaming", "drm-hollywood"};
    struct Row {
        std::string origin;
        Kind kind;
        bool accepted;
    };
    const std::vector<Row> rows = {
        {plainId, realTime, true},      {plainId, broadcast, true},
        {plainId, streaming, false},    {plainId, openAccess, false},
        {liveId, streaming, true},      {liveId, hollywood, false},
        {protectedId, streaming, true}, {protectedId, openAccess, true},
        {protectedId, hollywood, true}, {protectedId, {"time-shift"}, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.origin + " with [" + (row.kind.empty() ? std::string() : row.kind.back()) + "]");
        testbackend::TokenClaims claims;
        claims.type = "stream";
        claims.sessionId = "*";
        claims.originStreamId = row.origin;
        claims.capabilities = row.kind;
        claims.expires = NowMilliseconds() + 3600000;
        EXPECT_EQ(SubscribeStatus(viewer, backend_->MintToken(claims), row.origin) == RequestStatus::kOk, row.accepted);
    }
    // A token of the viewer's own session is not held to the origin's capabilities.
    testbackend::TokenClaims own;
    own.type = "stream";
    own.sessionId = viewerId;
    own.originStreamId = plainId;
    own.capabilities = streaming;
    own.expires = NowMilliseconds() + 3600000;
    EXPECT_EQ(SubscribeStatus(viewer, backend_->MintToken(own), plainId), RequestStatus::kOk);
}

}  // namespace
}  // namespace test
}  // namespace sdk
}  // namespace tavrin
