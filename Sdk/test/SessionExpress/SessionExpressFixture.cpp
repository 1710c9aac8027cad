/*
 * Builds an Express object on top of a mocked session whose answers are scripted, with a real
 * authentication service and a loopback token server around it. SetUp gives the mock its
 * behaviour, CreateExpress wires the objects together, and GoOnline or GoOffline then plays the
 * session's part by calling the callbacks that Start stored. Session calls record a request, take
 * a scripted status and answer through the script, which may hold the answer back. Publications,
 * streams and renderers handed out are kept under one mutex so that tests can look at them or end
 * them. TearDown takes the objects apart from the outside in.
 */
#include "SessionExpressFixture.h"

#include "Api/Protocol/ProtocolRegistry.h"
#include "Sdk/Kovra/Publisher.h"

#include <atomic>

namespace tavrin {
namespace sdk {
namespace test {

using ::testing::_;
using ::testing::Invoke;
using ::testing::NiceMock;
using ::testing::Return;

// Before C++17 a static constexpr member needs this definition as soon as it is bound to a
// reference, as test assertions do.
constexpr const char* SessionExpressFixture::kSessionId;

// Installs defaults with ON_CALL on a nice mock: calls that a test doesn't expect cause no
// failure, and a test can override single methods afterwards.
void SessionExpressFixture::SetUp() {
    ASSERT_NE(context_, nullptr);
    network_ = std::make_shared<SessionExpressNetwork>(context_->GetObservableFactory());
    // Captured by value, so the actions stored in the mock share ownership of the script.
    const auto script = script_;
    // The actions live inside the mock, so a strong pointer to it here would be a cycle and the
    // mock would never be destroyed.
    const std::weak_ptr<NiceMock<MockKovra>> weakKovra = kovra_;
    // Stores the callbacks and answers nothing: the session stays unauthenticated until
    // ReportOnline calls them. A further start replaces the stored callbacks.
    ON_CALL(*kovra_, Start(_, _, _, _))
        .WillByDefault(
            Invoke([script](const std::string&, const tavrin::kovra::Kovra::AuthenticationCallback& authenticated,
                            const tavrin::kovra::Kovra::OnlineCallback& online,
                            const tavrin::kovra::Kovra::OfflineCallback& offline) {
                std::lock_guard<std::mutex> lock(script->mutex);
                ++script->starts;
                script->authenticated = authenticated;
                script->online = online;
                script->offline = offline;
            }));
    // Registered under the mock itself; TearDown unregisters with the same object while both still
    // exist.
    context_->GetProtocolRegistry()->Register(*kovra_, protocol_);
    ON_CALL(*kovra_, GetSessionId()).WillByDefault(Return(std::string(kSessionId)));
    ON_CALL(*kovra_, GetObservableIsIdleStatus()).WillByDefault(Return(idle_));

    // Calls back directly and not through the script's Answer, so user media arrives even while
    // other answers are held.
    ON_CALL(*kovra_, GetUserMedia(_, _))
        .WillByDefault(Invoke([this, weakKovra](const tavrin::kovra::UserMediaOptions&,
                                                const tavrin::kovra::Kovra::UserMediaCallback& callback) {
            const RequestStatus status = script_->Take("user-media", "", {});
            callback(weakKovra.lock(), status, status == RequestStatus::kOk ? NewUserMedia() : nullptr);
        }));
    // Every publication and stream the session hands out, with its ended observable.
    const auto newPublication = [this] {
        SessionExpressPublication publication{
            std::make_shared<NiceMock<MockPublisher>>(),
            std::make_shared<ExpressFakeObservable<tavrin::kovra::PublisherEndedInfo>>()};
        ON_CALL(*publication.publisher, GetObservableEndedInfo()).WillByDefault(Return(publication.ended));
        ON_CALL(*publication.publisher, GetStreamId()).WillByDefault(Return(std::string("stream-1")));
        // Taken after the mock is set up, to guard just the list, which LastPublication reads from
        // the test's thread.
        std::lock_guard<std::mutex> lock(handlesMutex_);
        publications_.push_back(publication);
        return publication.publisher;
    };
    // Shared by the publishing calls below. The status is taken when the call is made, but the
    // publication is created when the answer runs: while answers are held, the request is already
    // visible in the script and LastPublication still gives the previous one.
    const auto answerPublish = [this, script, weakKovra, newPublication](
                                   const std::string& kind, const std::string& token, std::vector<std::string> values,
                                   const tavrin::kovra::Kovra::PublishCallback& callback) {
        const RequestStatus status = script->Take(kind, token, std::move(values));
        script->Answer([weakKovra, status, callback, newPublication] {
            callback(
                weakKovra.lock(), status,
                status == RequestStatus::kOk ? std::shared_ptr<tavrin::kovra::Publisher>(newPublication()) : nullptr);
        });
    };
    // The typed matcher A<> picks the overload; a plain wildcard would be ambiguous between a
    // media stream and a URI.
    ON_CALL(*kovra_, Publish(_, ::testing::A<const std::shared_ptr<tavrin::kovra::MediaStream>&>(), _, _))
        .WillByDefault(
            Invoke([answerPublish](const std::string& token, const std::shared_ptr<tavrin::kovra::MediaStream>&,
                                   const tavrin::kovra::Kovra::PublishCallback& callback,
                                   const std::vector<std::string>& tags) {
                answerPublish("publish", token, tags, callback);
            }));
    ON_CALL(*kovra_, Publish(_, ::testing::A<const std::string&>(), _, _))
        .WillByDefault(Invoke([answerPublish](const std::string& token, const std::string& uri,
                                              const tavrin::kovra::Kovra::PublishCallback& callback,
                                              const std::vector<std::string>& connectOptions) {
            // The URI comes first and the connect options follow: a URI with options "a" and "b"
            // is recorded as {URI, "a", "b"}.
            std::vector<std::string> values{uri};
            values.insert(values.end(), connectOptions.begin(), connectOptions.end());
            answerPublish("remote", token, values, callback);
        }));
    ON_CALL(*kovra_, PublishDetached(_, _, _, _))
        .WillByDefault(Invoke([answerPublish](const std::string& token, const std::string& uri,
                                              const tavrin::kovra::Kovra::PublishCallback& callback,
                                              const std::vector<std::string>& connectOptions) {
            // Same layout as for "remote"; the separate kind gives detached publishing its own
            // statuses and its own requests.
            std::vector<std::string> values{uri};
            values.insert(values.end(), connectOptions.begin(), connectOptions.end());
            answerPublish("detached", token, values, callback);
        }));
    ON_CALL(*kovra_, Subscribe(_, _, _))
        .WillByDefault(Invoke([this, script, weakKovra](const std::string& token,
                                                        const tavrin::kovra::Kovra::SubscribeCallback& callback,
                                                        const tavrin::kovra::SubscribeOptions& options) {
            // The origin stream id is the one recorded value, so a test can tell which stream was
            // asked for.
            const RequestStatus status = script->Take("subscribe", token, {options.OriginStreamId});
            // Stays null for a refused subscription. Otherwise the stream is made right here,
            // unlike a publication, so LastStream already returns it while the answer is held.
            std::shared_ptr<tavrin::kovra::MediaStream> created;
            if (status == RequestStatus::kOk) {
                SessionExpressStream stream{
                    std::make_shared<NiceMock<MockMediaStream>>(),
                    std::make_shared<ExpressFakeObservable<tavrin::kovra::MediaStreamEndedInfo>>()};
                ON_CALL(*stream.stream, GetObservableEndedInfo()).WillByDefault(Return(stream.ended));
                // No tracks at all: code that receives this stream sees no media in it.
                ON_CALL(*stream.stream, GetTracks()).WillByDefault(Return(MockMediaStream::Tracks{}));
                ON_CALL(*stream.stream, GetAudioTracks()).WillByDefault(Return(MockMediaStream::Tracks{}));
                ON_CALL(*stream.stream, GetVideoTracks()).WillByDefault(Return(MockMediaStream::Tracks{}));
                // Used by both CreateRenderer overloads, so options make no difference to the
                // outcome. Each renderer uses up one queued start status: with two queued, the
                // third renderer starts with Ok.
                const auto createRenderer = [this] {
                    auto renderer = std::make_shared<NiceMock<MockRenderer>>();
                    std::lock_guard<std::mutex> lock(handlesMutex_);
                    tavrin::kovra::RendererStartStatus start = tavrin::kovra::RendererStartStatus::Ok;
                    if (!rendererStarts_.empty()) {
                        start = rendererStarts_.front();
                        rendererStarts_.pop_front();
                    }
                    // Both Start overloads return the status fixed at creation, however often they
                    // are called.
                    ON_CALL(*renderer, Start()).WillByDefault(Return(start));
                    ON_CALL(*renderer, Start(_)).WillByDefault(Return(start));
                    renderers_.push_back(renderer);
                    return std::shared_ptr<tavrin::kovra::Renderer>(renderer);
                };
                ON_CALL(*stream.stream, CreateRenderer()).WillByDefault(Invoke(createRenderer));
                ON_CALL(*stream.stream, CreateRenderer(_))
                    .WillByDefault(
                        Invoke([createRenderer](const tavrin::kovra::RendererOptions&) { return createRenderer(); }));
                {
                    // Released before the answer runs, because the subscriber's callback may
                    // create a renderer, which locks this same non-recursive mutex.
                    std::lock_guard<std::mutex> lock(handlesMutex_);
                    streams_.push_back(stream);
                }
                created = stream.stream;
            }
            // The bound answer keeps the stream alive for as long as it is held, but reaches the
            // session through the weak pointer.
            script->Answer([weakKovra, status, callback, created] { callback(weakKovra.lock(), status, created); });
        }));
}

// Releases the Express object, then the service it uses, then the admin client, waiting where the
// last reference may be dropped on another thread. A test that created nothing passes straight
// through, since an empty weak pointer counts as expired.
void SessionExpressFixture::TearDown() {
    std::weak_ptr<KovraExpress> weakExpress = express_;
    express_.reset();
    EXPECT_TRUE(tavrin::test::WaitUntil([&] { return weakExpress.expired(); }));
    std::weak_ptr<api::authentication::AuthenticationService> weakService = service_;
    service_.reset();
    EXPECT_TRUE(tavrin::test::WaitUntil([&] { return weakService.expired(); }));
    admin_.reset();
    context_->GetProtocolRegistry()->Unregister(*kovra_);
    // Null unless an available admin client was created.
    if (server_) {
        server_->Stop();
    }
    // Release what the scripted session still holds (its answers hold the chains' subscribers).
    std::lock_guard<std::mutex> lock(script_->mutex);
    // Held answers are dropped without being run.
    script_->held.clear();
}

// Expects TryCreate to succeed either way. The unavailable variant gets no token address, has the
// boolean argument after the optional ones set to true, and starts no server.
std::shared_ptr<const api::authentication::AdminApi> SessionExpressFixture::CreateAdmin(bool available) {
    std::shared_ptr<api::authentication::AdminApi> admin;
    const auto logger = std::make_shared<logging::Logger>("AdminApi", boost::none, false);
    if (available) {
        // Started before the client is made, as the client's token address comes from it.
        server_ = std::make_unique<api::test::AdminApiTestServer>("", "", "", "");
        EXPECT_TRUE(api::authentication::AdminApi::TryCreate(
            system::Uri("wss://kovra.example.com/ws"), system::Uri(server_->Url("/tokens")), boost::none, {},
            boost::none, boost::none, boost::none, false,
            api::authentication::AdminApi::Services::FromContext(*context_), logger, &admin));
    } else {
        EXPECT_TRUE(api::authentication::AdminApi::TryCreate(
            system::Uri("wss://kovra.example.com/ws"), boost::none, boost::none, {}, boost::none, boost::none,
            boost::none, true, api::authentication::AdminApi::Services::FromContext(*context_), logger, &admin));
    }
    return admin;
}

// Wires the parts from the inside out: admin client, authentication service, stream monitors,
// Express object. The context's own services are used except where a test needs control.
void SessionExpressFixture::CreateExpress(bool adminAvailable) {
    admin_ = CreateAdmin(adminAvailable);
    auto services = api::authentication::AuthenticationService::Services::FromContext(*context_);
    // A different clock from the one the stream monitors get, so AdvanceUntil moves retries
    // without setting off authentication timers.
    services.timerFactory = authenticationTimers_;
    services.applicationStatusChangeNotifier = network_;
    service_ = std::make_shared<api::authentication::AuthenticationService>(
        admin_, kovra_, boost::none, boost::none, std::string("application-token"), std::chrono::seconds(12), context_,
        services, std::make_shared<logging::Logger>("Auth", boost::none, false));
    // Takes retryTimers_, which is what lets AdvanceUntil run the back-offs.
    const auto monitors = std::make_shared<const api::express::ExpressStreamMonitorFactory>(
        context_->GetStreamMonitorFactory(), context_->GetDispatcherFactory(), retryTimers_,
        context_->GetBackoffPolicy());
    express_ = std::make_shared<KovraExpress>(admin_, service_, kovra_, context_, monitors,
                                              context_->GetMonitoredExpressSubscriberFactory(),
                                              std::make_shared<logging::Logger>("Express", boost::none, false));
}

void SessionExpressFixture::GoOnline() {
    ReportOnline();
    // The report passes through other objects before the Express object knows, so its state is
    // polled.
    ASSERT_TRUE(tavrin::test::WaitUntil([&] { return IsOnline(); }));
}

// Reads the current state by subscribing for a moment: the observable is expected to deliver its
// latest result during Subscribe. If none comes, the answer is false.
bool SessionExpressFixture::ServiceIsOnline() {
    // A change may arrive on the service's thread while the subscription lives.
    std::atomic<bool> online{false};
    // Declared after `online` and so destroyed before it, which keeps the handler's reference
    // valid for as long as the subscription lives.
    const auto subscription = service_->GetObservableAuthenticationResult()->Subscribe(
        observable::Subscriber<api::authentication::AuthenticationResult, RequestStatus>(
            [&online](const api::authentication::AuthenticationResult& result) {
                online = result.onlineStatus == api::authentication::OnlineStatus::Online;
            },
            [] {}, [](const RequestStatus&) {}));
    return online.load();
}

void SessionExpressFixture::ReportOnline() {
    // The callbacks are empty until the service has called Start, which happens on its own thread.
    ASSERT_TRUE(tavrin::test::WaitUntil([&] {
        std::lock_guard<std::mutex> lock(script_->mutex);
        return script_->starts > 0;
    }));
    tavrin::kovra::Kovra::AuthenticationCallback authenticated;
    tavrin::kovra::Kovra::OnlineCallback online;
    {
        // Copied under the lock and called outside it: a callback may lead to a session call,
        // which locks the same mutex in Take.
        std::lock_guard<std::mutex> lock(script_->mutex);
        authenticated = script_->authenticated;
        online = script_->online;
    }
    // Authentication is reported before online, with the session id that GetSessionId also
    // returns.
    authenticated(kovra_, RequestStatus::kOk, kSessionId);
    online(kovra_);
}

// Needs a session that was already started: unlike ReportOnline it doesn't wait for the offline
// callback to be stored.
void SessionExpressFixture::GoOffline() {
    tavrin::kovra::Kovra::OfflineCallback offline;
    {
        std::lock_guard<std::mutex> lock(script_->mutex);
        offline = script_->offline;
    }
    offline(kovra_);
    ASSERT_TRUE(tavrin::test::WaitUntil([&] { return !IsOnline(); }));
}

// Works like ServiceIsOnline but asks the Express object, which may learn of a change later than
// the service does.
bool SessionExpressFixture::IsOnline() {
    // A change may arrive on the session's thread while the subscription lives.
    std::atomic<bool> online{false};
    const auto subscription = express_->GetObservableIsOnlineStatus()->Subscribe(
        [&online](const tavrin::common::ObservableChange<bool>& change) { online = change.value; });
    return online.load();
}

// Builds a local stream like the subscribed ones and wraps it in user media whose ApplyOptions
// answers `applyStatus`. Only the CreateRenderer overload without options is scripted.
std::shared_ptr<NiceMock<MockUserMediaStream>> SessionExpressFixture::NewUserMedia(RequestStatus applyStatus) {
    SessionExpressStream local{std::make_shared<NiceMock<MockMediaStream>>(),
                               std::make_shared<ExpressFakeObservable<tavrin::kovra::MediaStreamEndedInfo>>()};
    ON_CALL(*local.stream, GetObservableEndedInfo()).WillByDefault(Return(local.ended));
    ON_CALL(*local.stream, GetTracks()).WillByDefault(Return(MockMediaStream::Tracks{}));
    ON_CALL(*local.stream, GetAudioTracks()).WillByDefault(Return(MockMediaStream::Tracks{}));
    ON_CALL(*local.stream, GetVideoTracks()).WillByDefault(Return(MockMediaStream::Tracks{}));
    ON_CALL(*local.stream, CreateRenderer()).WillByDefault(Invoke([this] {
        auto renderer = std::make_shared<NiceMock<MockRenderer>>();
        std::lock_guard<std::mutex> lock(handlesMutex_);
        tavrin::kovra::RendererStartStatus start = tavrin::kovra::RendererStartStatus::Ok;
        // Draws on the same queue as the subscribed streams, so statuses are handed out in the
        // order renderers are created, whichever kind of stream asks.
        if (!rendererStarts_.empty()) {
            start = rendererStarts_.front();
            rendererStarts_.pop_front();
        }
        ON_CALL(*renderer, Start()).WillByDefault(Return(start));
        ON_CALL(*renderer, Start(_)).WillByDefault(Return(start));
        renderers_.push_back(renderer);
        return std::shared_ptr<tavrin::kovra::Renderer>(renderer);
    }));
    auto userMedia = std::make_shared<NiceMock<MockUserMediaStream>>();
    ON_CALL(*userMedia, GetMediaStream()).WillByDefault(Return(local.stream));
    ON_CALL(*userMedia, ApplyOptions(_)).WillByDefault(Return(applyStatus));
    std::lock_guard<std::mutex> lock(handlesMutex_);
    // Kept apart from streams_, so LastStream doesn't return local media.
    localStreams_.push_back(local);
    return userMedia;
}

// Returns a copy whose shared pointers refer to the live mocks; both are null when nothing was
// published yet.
SessionExpressPublication SessionExpressFixture::LastPublication() {
    std::lock_guard<std::mutex> lock(handlesMutex_);
    return publications_.empty() ? SessionExpressPublication{} : publications_.back();
}

// Covers subscribed streams; the result has null pointers when there is none.
SessionExpressStream SessionExpressFixture::LastStream() {
    std::lock_guard<std::mutex> lock(handlesMutex_);
    return streams_.empty() ? SessionExpressStream{} : streams_.back();
}

// Moves the manual clock in steps of 100 ms and tests the condition before each one. The default
// span of 120 s gives 1200 steps; a span that is no multiple of 100 is rounded down, so 250 ms
// gives two.
bool SessionExpressFixture::AdvanceUntil(const std::function<bool()>& condition, std::chrono::milliseconds span) {
    for (int64_t step = 0; step < span.count() / 100; ++step) {
        if (condition()) {
            return true;
        }
        retryTimers_->AdvanceBy(std::chrono::milliseconds(100));
        // A short real pause in which other threads can react to the timers that just fired; 1200
        // steps therefore take at least 1.2 s of real time.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Catches a condition that became true through the last step.
    return condition();
}

}  // namespace test
}  // namespace sdk
}  // namespace tavrin
