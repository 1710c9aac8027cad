/*
 * Plays the Kovra session, the clock, the network and the idle status against a real
 * AuthenticationService, and checks when it starts, re-initialises, retries or gives up. The
 * mock's default actions record into a shared Session, which keeps the callbacks of the latest
 * Start; a test calls those callbacks to report an outcome. The service handles such outcomes on a
 * thread of its own, so a test waits for a timer, a start or a failure to appear before it asserts
 * or moves the clock. A start needs both a connected network type and an Authenticate. The last
 * test covers the parser of the idle period alone, which reads an environment variable.
 */
#include "Api/Authentication/AuthenticationService.h"
#include "Api/Authentication/AuthenticationServiceOptions.h"

#include "../AdminApiTestServer.h"
#include "Api/Authentication/AdminApi.h"
#include "Api/SdkContext.h"
#include "Api/SdkContextProvider.h"
#include "Peer/CommonObjectFactory.h"

#include "Common/Logging/Logger.h"
#include "Common/Network/BackoffDelayCalculator.h"
#include "Common/Network/BackoffDelayCalculatorFactory.h"
#include "Common/Observable/ObservableFactory.h"
#include "Common/System/TavrinException.h"
#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "CommonTest/FakeApplicationStatus.h"
#include "CommonTest/ManualTimerFactory.h"
#include "CommonTest/WaitUntil.h"
#include "SdkTest/MockKovra.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <boost/optional/optional_io.hpp>

#include <stdlib.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tavrin {
namespace sdk {
namespace api {
namespace authentication {
namespace {

using namespace std::chrono_literals;
using tavrin::common::RequestStatus;
using tavrin::network::NetworkConnectionType;
using tavrin::test::WaitUntil;
using ::testing::_;

constexpr const char* kApplicationId = "example-app";
constexpr const char* kSecret = "s3cret-value";
// Serves as the service's first token; the tests also search failure details and logs for this
// text to prove that the token is not written out.
constexpr const char* kInitialToken = "initial-token-value";

// The device's network type, replayed to new subscribers as the platform's notifier does.
class NetworkStatus : public tavrin::test::FakeApplicationStatus {
public:
    // The subject is created without a value, so the network type stays undecided until a test
    // calls OnNext.
    explicit NetworkStatus(const std::shared_ptr<observable::ObservableFactory>& factory)
        : subject(factory->CreateBehaviorSubject<NetworkConnectionType, std::exception>()) {}
    ObservablePointer<NetworkConnectionType> GetObservableNetworkConnectionType() const override { return subject; }
    // Public so that a test can emit a network type directly with subject->OnNext.
    const std::shared_ptr<observable::ISubject<NetworkConnectionType, std::exception>> subject;
};

// The session's idle status, set by the test.
class IdleStatus : public tavrin::common::Observable<bool> {
public:
    using Callback = std::function<void(const tavrin::common::ObservableChange<bool>&)>;
    std::unique_ptr<tavrin::common::Disposable> Subscribe(const Callback& callback) override {
        std::lock_guard<std::mutex> lock(mutex_);
        // A std::function cannot be compared with another, so each callback gets a shared pointer
        // whose identity lets its Subscription find it again for removal.
        callbacks_.push_back(std::make_shared<Callback>(callback));
        return std::make_unique<Subscription>(this, callbacks_.back());
    }
    // SetValue passes values on without storing them, so there is no value to report and a later
    // subscriber gets no replay.
    bool HasValue() const override { return false; }
    bool GetValue() const override { return false; }
    bool GetValueOrDefault() const override { return false; }
    void SetValue(const bool& value) override {
        std::vector<std::shared_ptr<Callback>> callbacks;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // The list is copied under the lock and called without it, because a callback may
            // subscribe or unsubscribe, and both take this non-recursive mutex. The shared
            // pointers keep a callback alive for this round even if its subscription ends
            // meanwhile.
            callbacks = callbacks_;
        }
        for (const auto& callback : callbacks) {
            (*callback)(tavrin::common::ObservableChange<bool>{value});
        }
    }
    // Counts the subscriptions still alive, which lets a test see that a new session's
    // subscription replaced the previous one, or that a destroyed service left none behind.
    size_t Subscribers() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return callbacks_.size();
    }

private:
    class Subscription : public tavrin::common::Disposable {
    public:
        Subscription(IdleStatus* owner, std::shared_ptr<Callback> callback) : owner_(owner), callback_(callback) {}
        // Unsubscribes by dropping the callback from the owner's list. The owner is a raw pointer,
        // so the IdleStatus must outlive its subscriptions.
        ~Subscription() override {
            std::lock_guard<std::mutex> lock(owner_->mutex_);
            auto& callbacks = owner_->callbacks_;
            callbacks.erase(std::remove(callbacks.begin(), callbacks.end(), callback_), callbacks.end());
        }

    private:
        IdleStatus* const owner_;
        const std::shared_ptr<Callback> callback_;
    };

    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<Callback>> callbacks_;
};

// What the session was asked to do, and its callbacks of the latest Start.
struct Session {
    // Guards the fields that the mock's actions write, since the session is started and stopped
    // both from the test's thread and from the service's.
    std::mutex mutex;
    // The token of each Start in order, so the size is the number of starts and back() is the
    // latest token.
    std::vector<std::string> started;
    int initialized = 0;
    int shutdowns = 0;
    int stops = 0;
    std::chrono::seconds connectionTimeout{0};
    // Replaced by each Start, so an outcome is always reported to the latest attempt.
    tavrin::kovra::Kovra::AuthenticationCallback authenticated;
    tavrin::kovra::Kovra::OnlineCallback online;
    tavrin::kovra::Kovra::OfflineCallback offline;
    // While set, Stop waits for it to be cleared.
    bool holdStop = false;
    std::condition_variable stopReleased;

    size_t Starts() {
        std::lock_guard<std::mutex> lock(mutex);
        return started.size();
    }
    int Initializations() {
        std::lock_guard<std::mutex> lock(mutex);
        return initialized;
    }
    // Reports an outcome as the session would, on the calling thread. The callback is copied and
    // then called without the lock, as it may lead to another call of the mock, whose actions lock
    // the same mutex. A Start must have come first, or there is no callback to call.
    void Authenticated(RequestStatus status) {
        tavrin::kovra::Kovra::AuthenticationCallback callback;
        {
            std::lock_guard<std::mutex> lock(mutex);
            callback = authenticated;
        }
        callback(nullptr, status, "");
    }
    // Clears the flag under the mutex, so that a waiting Stop cannot miss the change between
    // checking the flag and going to sleep.
    void ReleaseStop() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            holdStop = false;
        }
        stopReleased.notify_all();
    }
};

// Builds the service from the SDK context's own services, with the timers and the network status
// swapped for controllable ones. Tests set the scene with CreateService and then work through
// network_, idle_, timers_ and session_.
class AuthenticationServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The variable may be set in the surrounding environment or left over from a test that
        // stopped at a fatal assertion; either would change the idle period.
        unsetenv("TAVRIN_REAUTH_ON_IDLE_TIMEOUT");
        ASSERT_NE(context_, nullptr);
        network_ = std::make_shared<NetworkStatus>(context_->GetObservableFactory());
        // This assignment fills the whole struct, so the two replacements below must come after
        // it.
        services_ = AuthenticationService::Services::FromContext(*context_);
        services_.timerFactory = timers_;
        services_.applicationStatusChangeNotifier = network_;
        using ::testing::Invoke;
        ON_CALL(*kovra_, Start(_, _, _, _))
            .WillByDefault(
                Invoke([session = session_](const std::string& token,
                                            const tavrin::kovra::Kovra::AuthenticationCallback& authenticated,
                                            const tavrin::kovra::Kovra::OnlineCallback& online,
                                            const tavrin::kovra::Kovra::OfflineCallback& offline) {
                    std::lock_guard<std::mutex> lock(session->mutex);
                    session->started.push_back(token);
                    // Keeping the callbacks is all that Start does here: no outcome follows until
                    // a test calls one of them.
                    session->authenticated = authenticated;
                    session->online = online;
                    session->offline = offline;
                }));
        ON_CALL(*kovra_, Initialize(_))
            .WillByDefault(Invoke([session = session_](const tavrin::kovra::KovraInitializeOptions& options) {
                std::lock_guard<std::mutex> lock(session->mutex);
                ++session->initialized;
                // Kept so that a test can see the 12 seconds given to the service's constructor
                // arrive at the session.
                session->connectionTimeout = options.ConnectionTimeout;
            }));
        ON_CALL(*kovra_, Shutdown()).WillByDefault(Invoke([session = session_] {
            std::lock_guard<std::mutex> lock(session->mutex);
            ++session->shutdowns;
        }));
        ON_CALL(*kovra_, Stop()).WillByDefault(Invoke([session = session_] {
            std::unique_lock<std::mutex> lock(session->mutex);
            // Counted before the wait, so a test can tell that Stop has been entered while it is
            // still held.
            ++session->stops;
            // Waiting releases the mutex, so ReleaseStop and the other actions can still lock it.
            // With holdStop false the call returns at once.
            session->stopReleased.wait(lock, [&session] { return !session->holdStop; });
        }));
        ON_CALL(*kovra_, GetSessionId()).WillByDefault(::testing::Return(std::string("session-7")));
        // The same object is returned for every session, so its subscriber count spans
        // re-authentications.
        ON_CALL(*kovra_, GetObservableIsIdleStatus()).WillByDefault(::testing::Return(idle_));
    }

    void TearDown() override {
        // The fixture gives up its reference and then watches through a weak pointer for the
        // service's real end, because the callbacks made in CreateService use this fixture. If a
        // test has already reset the service, or it was never made, the weak pointer is empty and
        // the wait ends at once.
        std::weak_ptr<AuthenticationService> weak = service_;
        service_.reset();
        // A handler on the service's thread may hold it a moment longer.
        EXPECT_TRUE(WaitUntil([&] { return weak.expired(); }));
        if (server_) {
            // Stopped after the wait, so the server is still there while the service finishes.
            server_->Stop();
        }
    }

    // An admin client of the application's backend on a loopback HTTP server, which answers
    // "authentication-token-1". (The process's one TLS context is the SDK context's.)
    std::shared_ptr<const api::authentication::AdminApi> CreateAvailableAdmin() {
        server_ = std::make_unique<test::AdminApiTestServer>("", "", "", "");
        std::shared_ptr<api::authentication::AdminApi> admin;
        // The server's /tokens address is what the client asks for new tokens, and each such
        // request shows up in the server's CountRequests.
        EXPECT_TRUE(api::authentication::AdminApi::TryCreate(
            system::Uri("wss://kovra.example.com/ws"), system::Uri(server_->Url("/tokens")), boost::none, {},
            boost::none, boost::none, boost::none, false,
            api::authentication::AdminApi::Services::FromContext(*context_),
            std::make_shared<logging::Logger>("AdminApi", boost::none, false), &admin));
        return admin;
    }

    // A client that cannot create tokens: the application's token serves every attempt.
    std::shared_ptr<const api::authentication::AdminApi> CreateUnavailableAdmin() {
        std::shared_ptr<api::authentication::AdminApi> admin;
        // No token address is given here. The failure text checked in OutcomesWithoutAnAdminClient
        // describes a client made this way as isAvailable=0.
        EXPECT_TRUE(api::authentication::AdminApi::TryCreate(
            system::Uri("wss://kovra.example.com/ws"), boost::none, boost::none, {}, boost::none, boost::none,
            boost::none, true, api::authentication::AdminApi::Services::FromContext(*context_),
            std::make_shared<logging::Logger>("AdminApi", boost::none, false), &admin));
        return admin;
    }

    // Makes the service and records what it reports: unrecoverable errors in failures_, results in
    // results_, and the error that ends the result observable in resultErrors_. The constructor
    // throws when there is neither an initial token nor a client that can create one.
    void CreateService(const std::shared_ptr<const api::authentication::AdminApi>& admin, bool withCallback = true,
                       const boost::optional<std::string>& initialToken = std::string(kInitialToken)) {
        boost::optional<AuthenticationService::UnrecoverableErrorCallback> callback;
        if (withCallback) {
            callback = AuthenticationService::UnrecoverableErrorCallback(
                [this](RequestStatus status, const std::string& detail) {
                    // The callback arrives on the service's thread while the test's thread reads
                    // the list, hence the mutex.
                    std::lock_guard<std::mutex> lock(failuresMutex_);
                    failures_.emplace_back(status, detail);
                });
        }
        // The 12 seconds override the session's connection timeout; the first test checks that
        // they reach Initialize.
        service_ = std::make_shared<AuthenticationService>(admin, kovra_, boost::none, callback, initialToken,
                                                           std::chrono::seconds(12), context_, services_, logger_);
        resultSubscription_ = service_->GetObservableAuthenticationResult()->Subscribe(
            observable::Subscriber<AuthenticationResult, RequestStatus>(
                [this](const AuthenticationResult& result) {
                    std::lock_guard<std::mutex> lock(failuresMutex_);
                    results_.push_back(result);
                },
                [] {},
                [this](const RequestStatus& status) {
                    std::lock_guard<std::mutex> lock(failuresMutex_);
                    resultErrors_.push_back(status);
                }));
    }

    // The timers created since `from`, by timeout.
    std::vector<std::chrono::microseconds> TimersSince(size_t from) const {
        std::vector<std::chrono::microseconds> timeouts;
        const auto created = timers_->GetCreatedTimers();
        // `from` is a count taken before the step under test, and new timers are appended. With 3
        // timers before, the first new one has index 3 and becomes element 0 of the result.
        for (size_t i = from; i < created.size(); ++i) {
            timeouts.push_back(created[i].first);
        }
        return timeouts;
    }

    // Waits for the service's thread to have handled what was handed to it: a timer appears, or starts grow.
    bool WaitForTimers(size_t count) {
        // The count is a total since the test began and a lower bound, so callers pass the earlier
        // count plus the number of timers they expect.
        return WaitUntil([&] { return timers_->GetCreatedTimerCount() >= count; });
    }

    // Moves the clock by the step until the session has started that often: the timer is made, and then
    // started, on the service's thread.
    bool AdvanceUntilStarts(size_t starts, std::chrono::microseconds step) {
        return WaitUntil([&] {
            // Moving the clock once could come too early, when the timer exists but is not yet
            // running, so the step is repeated on each poll. A step of 0 is useful too: it fires a
            // timer whose timeout is 0.
            timers_->AdvanceBy(step);
            return session_->Starts() >= starts;
        });
    }

    size_t Failures() {
        std::lock_guard<std::mutex> lock(failuresMutex_);
        return failures_.size();
    }

    std::shared_ptr<SdkContext> context_ =
        SdkContextProvider::instance_->GetOrCreateContext(SdkContext::Options::kDefault, nullptr);
    std::shared_ptr<tavrin::test::ManualTimerFactory> timers_ = std::make_shared<tavrin::test::ManualTimerFactory>();
    std::shared_ptr<NetworkStatus> network_;
    std::shared_ptr<IdleStatus> idle_ = std::make_shared<IdleStatus>();
    std::shared_ptr<::testing::NiceMock<sdk::test::MockKovra>> kovra_ =
        std::make_shared<::testing::NiceMock<sdk::test::MockKovra>>();
    AuthenticationService::Services services_;
    std::shared_ptr<logging::Logger> logger_ = std::make_shared<logging::Logger>("Auth", boost::none, false);
    std::unique_ptr<test::AdminApiTestServer> server_;
    // Shared with the mock's actions: the service may end on its own thread after the test.
    std::shared_ptr<Session> session_ = std::make_shared<Session>();
    // Guards failures_, results_ and resultErrors_, which the service's callbacks fill.
    std::mutex failuresMutex_;
    std::vector<std::pair<RequestStatus, std::string>> failures_;
    std::vector<AuthenticationResult> results_;
    std::vector<RequestStatus> resultErrors_;
    std::unique_ptr<disposable::IDisposable> resultSubscription_;
    // As the last member it is destroyed first, before the mutex and the lists that its callbacks
    // use.
    std::shared_ptr<AuthenticationService> service_;
};

TEST_F(AuthenticationServiceTest, NothingStartsWhileTheDeviceIsNotConnected) {
    CreateService(CreateUnavailableAdmin());
    network_->subject->OnNext(NetworkConnectionType::NotConnected);
    // This Authenticate is not lost while the device is offline: it takes effect at the next
    // connected network type.
    service_->Authenticate(true, false);
    EXPECT_EQ(session_->Starts(), 0u);
    EXPECT_EQ(session_->Initializations(), 0);
    // The pending start happens inside this OnNext, on the test's thread, so it can be asserted
    // without a wait.
    network_->subject->OnNext(NetworkConnectionType::Unknown);
    ASSERT_EQ(session_->Starts(), 1u) << "Unknown counts as connected";
    EXPECT_EQ(session_->started[0], kInitialToken);
    EXPECT_EQ(session_->Initializations(), 1);
    EXPECT_EQ(session_->connectionTimeout, 12s) << "the override reaches the session";
    // The tests that look at idle subscribers pass true as the first argument of Authenticate.
    EXPECT_EQ(idle_->Subscribers(), 1u);

    // With a chain already under way, neither another Authenticate nor another connected type
    // starts the session again.
    service_->Authenticate(true, false);
    network_->subject->OnNext(NetworkConnectionType::WiFi);
    EXPECT_EQ(session_->Starts(), 1u) << "one chain, one start";
}

TEST_F(AuthenticationServiceTest, WithoutAnAdminClientOrATokenTheServiceCannotBeMade) {
    // The client cannot create a token and none is given, so no attempt could ever have one. The
    // exception leaves service_ null, which TearDown accepts.
    EXPECT_THROW(CreateService(CreateUnavailableAdmin(), true, boost::none), system::TavrinException);
}

TEST_F(AuthenticationServiceTest, ADisconnectBeforeAnyAuthenticateDoesNothing) {
    const tavrin::test::CapturingLogSink log;
    CreateService(CreateUnavailableAdmin());
    // Verified and cleared at the end of the test body, so a Stop during the service's destruction
    // in TearDown would not count against it.
    EXPECT_CALL(*kovra_, Stop()).Times(0);
    service_->Disconnect();
    EXPECT_FALSE(log.Contains("Disconnecting"));
    ::testing::Mock::VerifyAndClearExpectations(kovra_.get());
}

// Each outcome of a start without an admin client: the delay of the next attempt (a range), or the
// unrecoverable error; the application's token is used every time.
TEST_F(AuthenticationServiceTest, OutcomesWithoutAnAdminClient) {
    struct Row {
        // The outcome reported to the session's latest start.
        RequestStatus status;
        // The re-authentication's delay lies in [0, most]; negative: given up.
        std::chrono::milliseconds most;
        // Whether Initialize is called again before the next start.
        bool reInitializes;
    };
    // The order matters, since each row continues the run of failures before it. The upper bound
    // doubles from 1000 to 2000, 4000 and 8000 ms and then stops at 10000 instead of 16000.
    // kTimeout re-initialises in the fourth row but not in the fifth, so that choice depends on
    // the preceding attempts and not on the status alone.
    const Row rows[] = {
        {RequestStatus::kFailed, 1000ms, true},       {RequestStatus::kCapacity, 2000ms, false},
        {RequestStatus::kRateLimited, 4000ms, false}, {RequestStatus::kTimeout, 8000ms, true},
        {RequestStatus::kTimeout, 10000ms, false},    {RequestStatus::kOk, -1ms, false},
        {RequestStatus::kUnauthorized, -1ms, false},
    };
    CreateService(CreateUnavailableAdmin());
    network_->subject->OnNext(NetworkConnectionType::WiFi);
    service_->Authenticate(false, false);
    ASSERT_EQ(session_->Starts(), 1u);
    for (const auto& row : rows) {
        // Timers, initialisations and starts add up over the whole test, so each row is judged by
        // the difference from these counts.
        const size_t timersBefore = timers_->GetCreatedTimerCount();
        const int initializedBefore = session_->Initializations();
        const size_t startsBefore = session_->Starts();
        session_->Authenticated(row.status);
        if (row.status == RequestStatus::kOk) {
            // Nothing visible follows a success but the counters' reset; give the thread its turn, then
            // start again for the next outcome.
            std::this_thread::sleep_for(50ms);
            EXPECT_EQ(timers_->GetCreatedTimerCount(), timersBefore);
            // Authenticate alone would not start again, because the successful chain still stands;
            // Disconnect ends it first. The new start is made on this thread and needs no wait.
            service_->Disconnect();
            service_->Authenticate(false, false);
            ASSERT_EQ(session_->Starts(), startsBefore + 1);
            continue;
        }
        // A negative bound marks an outcome without a retry. No start follows it, so the row must
        // be the last.
        if (row.most < 0ms) {
            ASSERT_TRUE(WaitUntil([&] { return Failures() == 1; }));
            break;
        }
        ASSERT_TRUE(WaitForTimers(timersBefore + 1)) << static_cast<int>(row.status);
        const auto waits = TimersSince(timersBefore);
        EXPECT_LE(waits[0], std::chrono::microseconds(row.most)) << static_cast<int>(row.status);
        // Advancing by the timer's own timeout is enough to fire it, whatever delay was picked
        // within the bound.
        ASSERT_TRUE(AdvanceUntilStarts(startsBefore + 1, waits[0])) << static_cast<int>(row.status);
        // The wait above ends at this count or beyond it; this check makes sure that it was a
        // single start.
        EXPECT_EQ(session_->Starts(), startsBefore + 1) << static_cast<int>(row.status);
        EXPECT_EQ(session_->started.back(), kInitialToken);
        EXPECT_EQ(session_->Initializations() - initializedBefore, row.reInitializes ? 1 : 0)
            << static_cast<int>(row.status);
    }
    ASSERT_EQ(failures_.size(), 1u);
    EXPECT_EQ(failures_[0].first, RequestStatus::kUnauthorized);
    // rfind with position 0 can match only at the beginning, so a result of 0 means that the
    // detail starts with this text.
    EXPECT_EQ(failures_[0].second.rfind("Failed to start Kovra. Unable to create new authentication token. with "
                                        "[AuthenticationService[AdminApi[isAvailable=0",
                                        0),
              0u)
        << failures_[0].second;
    // The token is masked, and a reAuthenticationCount of 0 after five retries shows that the
    // success in the kOk row reset the counter.
    EXPECT_NE(failures_[0].second.find("currentAuthenticationToken=***, reAuthenticationCount=0, "
                                       "authenticationFailedDueToUnauthorizedCount=0]"),
              std::string::npos)
        << failures_[0].second;
    EXPECT_EQ(failures_[0].second.find(kInitialToken), std::string::npos);
    // The same status also ends the result observable as its error, besides reaching the callback.
    EXPECT_EQ(resultErrors_, std::vector<RequestStatus>({RequestStatus::kUnauthorized}));
}

// Refused tokens with an admin client: at once with a new token, then after the back-off with a new token
// and a re-initialisation, then at once again.
TEST_F(AuthenticationServiceTest, ConsecutiveRefusalsAlternateWithAnAdminClient) {
    const auto admin = CreateAvailableAdmin();
    ASSERT_TRUE(admin);
    CreateService(admin);
    network_->subject->OnNext(NetworkConnectionType::Wired);
    service_->Authenticate(true, false);
    ASSERT_EQ(session_->Starts(), 1u);
    EXPECT_EQ(session_->started[0], kInitialToken) << "the application's token serves the first attempt";
    struct Step {
        // True when the retry's timer has a timeout of exactly 0, false when it follows a
        // back-off.
        bool immediately;
        bool reInitializes;
    };
    // One row for each consecutive kUnauthorized. The second refusal in a row gets the back-off
    // and the re-initialisation, and the third is treated like the first again.
    const Step steps[] = {{true, false}, {false, true}, {true, false}};
    for (const auto& step : steps) {
        const size_t timersBefore = timers_->GetCreatedTimerCount();
        const int initializedBefore = session_->Initializations();
        const size_t startsBefore = session_->Starts();
        // The server gives the same token each time, so the token's text cannot show that a new
        // one was fetched; the number of requests can.
        const size_t tokenRequests = server_->CountRequests();
        session_->Authenticated(RequestStatus::kUnauthorized);
        ASSERT_TRUE(WaitForTimers(timersBefore + 1));
        const auto wait = TimersSince(timersBefore)[0];
        EXPECT_EQ(wait == 0us, step.immediately) << wait.count();
        // For an immediate retry the step is 0, which still fires the timer.
        ASSERT_TRUE(AdvanceUntilStarts(startsBefore + 1, wait));
        EXPECT_EQ(session_->started.back(), "authentication-token-1");
        EXPECT_EQ(server_->CountRequests(), tokenRequests + 1) << "a new token every time";
        EXPECT_EQ(session_->Initializations() - initializedBefore, step.reInitializes ? 1 : 0);
    }
    // Unlike the service without an admin client, which gives up at its first kUnauthorized, this
    // one has reported no error after three.
    EXPECT_EQ(Failures(), 0u);
}

TEST_F(AuthenticationServiceTest, AnUpgradeIsReportedOnce) {
    CreateService(CreateUnavailableAdmin());
    bool upgrade = false;
    bool completed = false;
    // Subscribed before the start, so the value and the completion are both seen as they happen.
    auto upgradeSubscription =
        service_->GetObservableIsUpgradeRequired()->Subscribe(observable::Subscriber<bool, RequestStatus>(
            [&](const bool& value) { upgrade = value; }, [&] { completed = true; }, [](const RequestStatus&) {}));
    network_->subject->OnNext(NetworkConnectionType::WiFi);
    service_->Authenticate(false, false);
    session_->Authenticated(RequestStatus::kUpgradeRequired);
    ASSERT_TRUE(WaitUntil([&] { return Failures() == 1; }));
    // The flags are read as soon as the failure callback has been counted, so the test relies on
    // the service telling this observable before it calls the callback.
    EXPECT_TRUE(upgrade);
    EXPECT_TRUE(completed);
    EXPECT_EQ(failures_[0].first, RequestStatus::kUpgradeRequired);
    EXPECT_EQ(failures_[0].second.rfind("An SDK upgrade is required with [AuthenticationService[", 0), 0u);

    service_->Authenticate(false, false);
    session_->Authenticated(RequestStatus::kUpgradeRequired);
    // The absence of a callback cannot be waited for, so the service's thread gets a fixed time in
    // which a second one would show up.
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(Failures(), 1u) << "no second callback";
}

// Without a callback the failure is logged, and nothing is thrown on the service's thread.
TEST_F(AuthenticationServiceTest, WithoutACallbackAnUnrecoverableErrorIsLogged) {
    const tavrin::test::CapturingLogSink log;
    // With false no error callback is passed, so failures_ stays empty and the log is the place to
    // look for the outcome.
    CreateService(CreateUnavailableAdmin(), false);
    network_->subject->OnNext(NetworkConnectionType::WiFi);
    service_->Authenticate(false, false);
    session_->Authenticated(RequestStatus::kGone);
    ASSERT_TRUE(WaitUntil([&] {
        return log.Contains(
            "Authentication service has failed with status [gone], detail: Failed to start Kovra with "
            "[AuthenticationService[");
    }));
    EXPECT_FALSE(log.Contains(kInitialToken));
}

TEST_F(AuthenticationServiceTest, SixtySecondsOfflineReAuthenticateWithAFreshStart) {
    CreateService(CreateUnavailableAdmin());
    network_->subject->OnNext(NetworkConnectionType::WiFi);
    service_->Authenticate(false, false);
    // Tells the service that the session is online; it then publishes a result with the id from
    // the mock's GetSessionId.
    session_->online(nullptr);
    ASSERT_TRUE(WaitUntil([&] {
        std::lock_guard<std::mutex> lock(failuresMutex_);
        return results_.size() == 1;
    }));
    EXPECT_EQ(results_[0].sessionId, std::string("session-7"));
    EXPECT_EQ(results_[0].onlineStatus, OnlineStatus::Online);

    // Offline, then online within the minute: the watch goes.
    size_t timersBefore = timers_->GetCreatedTimerCount();
    session_->offline(nullptr);
    ASSERT_TRUE(WaitForTimers(timersBefore + 1));
    // Going offline creates a timer of one minute, the watch that decides whether to
    // re-authenticate.
    EXPECT_EQ(TimersSince(timersBefore)[0], 60s);
    session_->online(nullptr);
    ASSERT_TRUE(WaitUntil([&] {
        std::lock_guard<std::mutex> lock(failuresMutex_);
        // Three results by now: online, offline and online again.
        return results_.size() == 3;
    }));
    EXPECT_EQ(results_[1].onlineStatus, OnlineStatus::Offline);
    // An offline result carries no session id.
    EXPECT_FALSE(results_[1].sessionId);
    // AdvanceBy gives the number of timers it fired. Being online again cancelled the watch, so a
    // full minute fires none.
    EXPECT_EQ(timers_->AdvanceBy(60s), 0u);
    EXPECT_EQ(session_->Starts(), 1u);

    // Offline for the minute: at once, re-initialised.
    timersBefore = timers_->GetCreatedTimerCount();
    session_->offline(nullptr);
    ASSERT_TRUE(WaitForTimers(timersBefore + 1));
    // Taken before the clock moves, because the expiry of the watch leads to the
    // re-initialisation.
    const int initializedBefore = session_->Initializations();
    // The watch may exist before it is running, so the minute is repeated until its expiry has
    // created the second timer, the one for the re-authentication.
    ASSERT_TRUE(WaitUntil([&] {
        timers_->AdvanceBy(60s);
        return TimersSince(timersBefore).size() == 2;
    }));
    EXPECT_EQ(TimersSince(timersBefore)[1], 0us);
    // Fires the timer of 0; the start happens within the advance on this thread, hence no wait
    // before the checks.
    timers_->AdvanceBy(0us);
    EXPECT_EQ(session_->Starts(), 2u);
    EXPECT_EQ(session_->Initializations(), initializedBefore + 1);
}

TEST_F(AuthenticationServiceTest, AnIdleSessionIsReAuthenticatedAfterOneToTwoIdlePeriods) {
    // A value that cannot be used raises a debug assertion; this object expects them and lets the
    // test count them.
    const tavrin::test::ExpectedDebugAssertions warnings;
    CreateService(CreateUnavailableAdmin());
    network_->subject->OnNext(NetworkConnectionType::WiFi);
    service_->Authenticate(true, false);
    ASSERT_EQ(idle_->Subscribers(), 1u);
    struct Row {
        const char* value;  // nullptr: unset
        // The base period in seconds. The timer may lie between this and twice this, so "120"
        // allows 120 to 240 seconds.
        int64_t period;
        bool warns;
    };
    // A refused text falls back to the default of 3600 seconds and warns, whether it has a stray
    // character, is not positive or is too large. The last row fits into int64_t and is still
    // refused; the options test below shows the exact limit.
    const Row rows[] = {
        {nullptr, 3600, false},
        {"120", 120, false},
        {"+120", 120, false},
        {" 120", 3600, true},
        {"120s", 3600, true},
        {"", 3600, false},
        {"0", 3600, true},
        {"-5", 3600, true},
        {"99999999999999999999", 3600, true},
        {"9223372036854775807", 3600, true},
    };
    for (const auto& row : rows) {
        if (row.value) {
            setenv("TAVRIN_REAUTH_ON_IDLE_TIMEOUT", row.value, 1);
        } else {
            unsetenv("TAVRIN_REAUTH_ON_IDLE_TIMEOUT");
        }
        const size_t warned = warnings.CountContaining("to an integer");
        const size_t timersBefore = timers_->GetCreatedTimerCount();
        // The variable is read anew at each change to idle, so setting it just before this call is
        // enough. The timer is created on this thread, even when the session was already idle in
        // the previous row.
        idle_->SetValue(true);
        ASSERT_EQ(timers_->GetCreatedTimerCount(), timersBefore + 1) << (row.value ? row.value : "unset");
        const auto timeout = TimersSince(timersBefore)[0];
        EXPECT_GE(timeout, std::chrono::seconds(row.period)) << (row.value ? row.value : "unset");
        EXPECT_LE(timeout, std::chrono::seconds(2 * row.period)) << (row.value ? row.value : "unset");
        // The count covers the whole test, so a warning for this row shows as growth over the
        // earlier count.
        EXPECT_EQ(warnings.CountContaining("to an integer") > warned, row.warns) << (row.value ? row.value : "unset");
    }
    unsetenv("TAVRIN_REAUTH_ON_IDLE_TIMEOUT");

    // No longer idle: no timer left.
    idle_->SetValue(false);
    // 7200 seconds is twice the default and so the longest delay the rows can have produced. As
    // nothing fires, the timers of the earlier rows are gone as well, not just the last one.
    EXPECT_EQ(timers_->AdvanceBy(7200s), 0u);
    EXPECT_EQ(session_->Starts(), 1u);

    // Idle for its time: at once, with a new start of the session.
    setenv("TAVRIN_REAUTH_ON_IDLE_TIMEOUT", "120", 1);
    idle_->SetValue(true);
    // The period has already been read when the session became idle, so the variable can be
    // removed before the timer fires.
    unsetenv("TAVRIN_REAUTH_ON_IDLE_TIMEOUT");
    const int initializedBefore = session_->Initializations();
    // 240 seconds is twice the 120 set above, so the timer fires wherever in its range it lies.
    // Its expiry creates a timer of 0, which the next advance fires.
    timers_->AdvanceBy(240s);
    timers_->AdvanceBy(0us);
    EXPECT_EQ(session_->Starts(), 2u);
    EXPECT_EQ(session_->Initializations(), initializedBefore + 1);
    EXPECT_EQ(idle_->Subscribers(), 1u) << "the new session's idle status replaces the old one's";
}

TEST_F(AuthenticationServiceTest, TimersOfADestroyedServiceDoNothing) {
    CreateService(CreateUnavailableAdmin());
    network_->subject->OnNext(NetworkConnectionType::WiFi);
    service_->Authenticate(true, false);
    idle_->SetValue(true);
    session_->Authenticated(RequestStatus::kFailed);
    // One timer is the idle one, the other the retry after kFailed.
    ASSERT_TRUE(WaitForTimers(2));
    std::weak_ptr<AuthenticationService> weak = service_;
    service_.reset();
    // The service's thread may still hold it for the end of its handler.
    ASSERT_TRUE(WaitUntil([&] { return weak.expired(); }));
    // Longer than the idle timer's maximum of 7200 seconds and the retry's back-off of at most one
    // second, so both would be due if they still ran.
    timers_->AdvanceBy(8000s);
    EXPECT_EQ(session_->Starts(), 1u);
    EXPECT_EQ(idle_->Subscribers(), 0u);
    EXPECT_GE(session_->shutdowns, 2) << "re-initialised once, shut down at the end";
}

// A Disconnect from inside a chain event while another thread disconnects returns at once; an
// Authenticate meanwhile waits for the disconnection and then starts.
TEST_F(AuthenticationServiceTest, OverlappingDisconnectsAndAuthenticatesNeverDeadlock) {
    CreateService(CreateUnavailableAdmin());
    network_->subject->OnNext(NetworkConnectionType::WiFi);
    service_->Authenticate(false, false);
    {
        std::lock_guard<std::mutex> lock(session_->mutex);
        session_->holdStop = true;
    }
    // The service's thread disconnects for a re-authentication and is held in the session's Stop.
    session_->Authenticated(RequestStatus::kFailed);
    // Stop counts itself before it waits, so from here on the service's thread is known to be
    // inside it.
    ASSERT_TRUE(WaitUntil([&] {
        std::lock_guard<std::mutex> lock(session_->mutex);
        return session_->stops == 1;
    }));
    service_->Disconnect();  // returns at once
    // Authenticate blocks this thread until Stop ends, so the release has to come from another
    // one. The delay gives Authenticate time to be waiting when it comes.
    std::thread releaser([&] {
        std::this_thread::sleep_for(100ms);
        session_->ReleaseStop();
    });
    service_->Authenticate(false, false);  // waits for the disconnection, then starts
    releaser.join();
    // The first start and the one from Authenticate. The clock was not moved, so no retry timer
    // has added another.
    EXPECT_EQ(session_->Starts(), 2u);
}

// An outcome that the service's full queue refuses is handled as a failed start, on the session's thread.
TEST_F(AuthenticationServiceTest, AnOutcomeTheFullQueueRefusesIsAFailedStart) {
    const tavrin::test::CapturingLogSink log;
    CreateService(CreateUnavailableAdmin());
    network_->subject->OnNext(NetworkConnectionType::WiFi);
    service_->Authenticate(false, false);
    std::mutex gate;
    // Locked by this thread, so the service's thread stops in GetSessionId as soon as it handles
    // an online event.
    std::unique_lock<std::mutex> closed(gate);
    std::atomic<int> entered{0};
    ON_CALL(*kovra_, GetSessionId()).WillByDefault(::testing::Invoke([&] {
        // Counted before the lock, so the test can see that a handler has arrived at the gate.
        ++entered;
        std::lock_guard<std::mutex> wait(gate);
        return std::string("session-7");
    }));
    session_->online(nullptr);
    // The first event must have left the queue for its handler before the filling starts;
    // otherwise it would take up one of the places counted below.
    ASSERT_TRUE(WaitUntil([&] { return entered.load() == 1; }));
    // Fills the queue exactly, while the blocked handler keeps it from draining.
    for (size_t i = 0; i < AuthenticationService::kDispatcherCapacity; ++i) {
        session_->online(nullptr);
    }
    const size_t timersBefore = timers_->GetCreatedTimerCount();
    // Even a success becomes a failed start when it is refused. The handling takes place inside
    // this call, so the log and the timer can be checked without a wait.
    session_->Authenticated(RequestStatus::kOk);
    EXPECT_TRUE(log.Contains("was refused by the full queue"));
    ASSERT_EQ(timers_->GetCreatedTimerCount(), timersBefore + 1) << "re-authenticating as after a failed start";
    // At most 1000 ms, the bound of a first failure.
    EXPECT_LE(TimersSince(timersBefore)[0], std::chrono::microseconds(1000ms));
    closed.unlock();
    // The queued ones run, and use what this test holds.
    EXPECT_TRUE(
        WaitUntil([&] { return entered.load() == 1 + static_cast<int>(AuthenticationService::kDispatcherCapacity); }));
    // The mock's action refers to this test's local gate and counter, so the service must have
    // ended before they go out of scope.
    std::weak_ptr<AuthenticationService> weak = service_;
    service_.reset();
    EXPECT_TRUE(WaitUntil([&] { return weak.expired(); }));
}

// Calls the parser directly: a leading plus is accepted, while fractions, hexadecimal, zero and a
// sign without digits give none.
TEST(AuthenticationServiceOptionsTest, TheIdlePeriodIsAPositiveWholeNumberOfSeconds) {
    const tavrin::test::ExpectedDebugAssertions warnings;
    // 4611686018427 is the largest value accepted. Twice that many seconds is 9223372036854000000
    // microseconds, which still fits into int64_t; one second more, doubled, does not.
    const std::pair<const char*, boost::optional<int64_t>> rows[] = {
        {"3600", 3600},
        {"+1", 1},
        {"4611686018427", 4611686018427},
        {"4611686018428", boost::none},
        {"1.5", boost::none},
        {"0x10", boost::none},
        {"-0", boost::none},
        {"+", boost::none},
    };
    for (const auto& row : rows) {
        setenv("TAVRIN_REAUTH_ON_IDLE_TIMEOUT", row.first, 1);
        const auto value = AuthenticationServiceOptions::TryGetReAuthenticateOnIdleTimeout();
        EXPECT_EQ(value ? boost::optional<int64_t>(value->count()) : boost::none, row.second) << row.first;
    }
    unsetenv("TAVRIN_REAUTH_ON_IDLE_TIMEOUT");
    // Unset also gives none, so the 3600 seconds seen in the idle test are filled in outside this
    // function.
    EXPECT_FALSE(AuthenticationServiceOptions::TryGetReAuthenticateOnIdleTimeout());
}

}  // namespace
}  // namespace authentication
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
