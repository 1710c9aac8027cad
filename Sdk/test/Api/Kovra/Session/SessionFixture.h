/*
 * Runs sessions against one embedded backend that the first suite creates and a global test
 * environment stops. NewSession builds a session whose timers, life cycle, permissions and log
 * belong to the fixture, so a test drives them directly; StartedSession also initialises and
 * starts it. Callbacks record into Answers on whichever thread they run, and the test waits there
 * for the result. TearDown shuts every session down and checks that contexts and threads are gone,
 * so a leak shows up in the test that caused it.
 */
#pragma once

#include "Api/Kovra/KovraServer.h"
#include "Api/Kovra/KovraSessionServices.h"
#include "Api/SdkContextProvider.h"

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Event/EventHandler.h"
#include "Common/Logging/MemoryLogSink.h"
#include "Common/Logging/MostRecentByLevelLogEntryStoreStrategy.h"
#include "Common/OS/IAppPermissions.h"
#include "Common/Observable/ObservableFactory.h"
#include "Common/Observable/ObservableUtilities.h"
#include "Common/System/Uri.h"
#include "Common/Threading/Thread.h"
#include "CommonTest/FakeApplicationStatus.h"
#include "CommonTest/ManualTimerFactory.h"
#include "CommonTest/WaitUntil.h"
#include "Sdk/Api/Common/ObservablePropertyFactory.h"
#include "Sdk/Kovra/MediaStream.h"
#include "Sdk/Kovra/Publisher.h"

#include "FaultKnobs.h"
#include "IStreamLegs.h"
#include "OfferOnlyLegs.h"
#include "TestBackend.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace tavrin {
namespace sdk {
namespace test {

// The application's life cycle as a test raises it, and permissions it sets.
class LifeCycle : public tavrin::test::FakeApplicationStatus {
public:
    // The three registration methods are const, yet they can add listeners because only the shared
    // pointers are const, not the handlers they point to. The returned disposable stands for the
    // registration and belongs to the caller.
    std::unique_ptr<disposable::IDisposable> RegisterDidEnterBackgroundNotificationHandler(
        const ListenerType& listener) const override {
        return background_->AddListener(listener, "background");
    }
    std::unique_ptr<disposable::IDisposable> RegisterWillEnterForegroundNotificationHandler(
        const ListenerType& listener) const override {
        return foreground_->AddListener(listener, "foreground");
    }
    std::unique_ptr<disposable::IDisposable> RegisterWillTerminateNotificationHandler(
        const ListenerType& listener) const override {
        return terminate_->AddListener(listener, "terminate");
    }

    void EnterBackground() { background_->Trigger(); }
    void EnterForeground() { foreground_->Trigger(); }

private:
    // Declared before the handlers, since members are initialised in order of declaration and each
    // handler is built from it.
    const std::shared_ptr<const disposable::DisposableFactory> disposables_ =
        std::make_shared<const disposable::DisposableFactory>();
    const std::shared_ptr<event::EventHandler<>> background_ = std::make_shared<event::EventHandler<>>(disposables_);
    const std::shared_ptr<event::EventHandler<>> foreground_ = std::make_shared<event::EventHandler<>>(disposables_);
    const std::shared_ptr<event::EventHandler<>> terminate_ = std::make_shared<event::EventHandler<>>(disposables_);
};

// Permissions that a test can change while a session runs, with a gate that holds up the caller
// asking about background playback. The usual order is Close, an action that makes the session
// ask, a wait for IsAsked, the checks, then Open.
class Permissions : public os::IAppPermissions {
public:
    // While closed, asking the permissions blocks: the session's API thread then stays busy.
    void Close() {
        std::lock_guard<std::mutex> lock(mutex_);
        closed_ = true;
    }
    void Open() {
        std::lock_guard<std::mutex> lock(mutex_);
        closed_ = false;
        // Wakes every thread waiting at the gate; each tests closed_ again before it goes on.
        condition_.notify_all();
    }
    // Stays true from the first question on: neither Close nor Open resets it, so a question asked
    // before Close counts as well.
    bool IsAsked() const { return asked_; }

    bool CanPlayAudioInBackground() const override {
        // Set before the gate, so a test can see that a thread has arrived while that thread is
        // still blocked.
        asked_ = true;
        std::unique_lock<std::mutex> lock(mutex_);
        condition_.wait(lock, [this] { return !closed_; });
        // Read after the gate opens, so a value the test sets while it is closed is the one
        // returned.
        return playAudio;
    }
    // The two recording questions pass no gate and leave IsAsked alone; one flag answers both.
    bool CanRecordAudioInBackground() const override { return recordAudio; }
    bool CanRecordVideoInBackground() const override { return recordAudio; }

    // Atomic because the test writes these while session threads may be reading them.
    std::atomic<bool> playAudio{true};
    std::atomic<bool> recordAudio{true};

private:
    // Mutable, like the condition and asked_, because the const permission questions lock, wait
    // and record.
    mutable std::mutex mutex_;
    mutable std::condition_variable condition_;
    bool closed_ = false;
    mutable std::atomic<bool> asked_{false};
};

// The backend's legs, keeping the last answer a client gave.
class AnswerRecordingLegs final : public testbackend::IStreamLegs {
public:
    explicit AnswerRecordingLegs(std::shared_ptr<testbackend::IStreamLegs> inner) : inner_(std::move(inner)) {}

    std::string CreateOffer(const std::string& streamId, bool upload, const std::string& originStreamId) override {
        return inner_->CreateOffer(streamId, upload, originStreamId);
    }
    bool ApplyAnswer(const std::string& streamId, const std::string& answer) override {
        {
            // The answer is kept before the inner legs judge it, so one they refuse is recorded
            // too. The lock ends before the forwarded call, so LastAnswer does not wait for their
            // work.
            std::lock_guard<std::mutex> lock(mutex_);
            lastAnswer_ = answer;
        }
        return inner_->ApplyAnswer(streamId, answer);
    }
    void Release(const std::string& streamId) override { inner_->Release(streamId); }

    std::string LastAnswer() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return lastAnswer_;
    }

private:
    const std::shared_ptr<testbackend::IStreamLegs> inner_;
    mutable std::mutex mutex_;
    // One value for all streams: an answer for a second stream replaces that of the first.
    std::string lastAnswer_;
};

// What callbacks received, with the name of the thread each ran on.
class Answers {
public:
    struct Answer {
        tavrin::common::RequestStatus status;
        std::string text;
        // Holds a stream or publisher without its type; shared_ptr<void> still destroys it
        // correctly. The reader casts it back to the type its callback recorded.
        std::shared_ptr<void> object;
        std::string thread;
    };

    void Record(tavrin::common::RequestStatus status, const std::string& text, std::shared_ptr<void> object) {
        std::lock_guard<std::mutex> lock(mutex_);
        // Record runs inside the callback, so the current thread is the one the callback was
        // delivered on.
        answers_.push_back(Answer{status, text, std::move(object),
                                  threading::Thread::GetThreadNameWithId(std::this_thread::get_id())});
        condition_.notify_all();
    }

    // Waits for the n-th answer (1-based) and returns a copy of it.
    Answer Wait(size_t n = 1, std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
        std::unique_lock<std::mutex> lock(mutex_);
        // Answers are counted from the start and not consumed: Wait(2) returns at once when two
        // are there, and a repeated Wait(1) gives the first again. n must be at least 1, because
        // the index is n - 1.
        const bool arrived = condition_.wait_for(lock, timeout, [&] { return answers_.size() >= n; });
        EXPECT_TRUE(arrived) << "no answer " << n;
        // After a time-out the test goes on with a kNotReady answer and a null object, so callers
        // check the status or the pointer.
        return arrived ? answers_[n - 1] : Answer{tavrin::common::RequestStatus::kNotReady, "", nullptr, ""};
    }

    // Drops the references kept here, which would otherwise keep a stream or publisher alive as
    // long as this object. Statuses, texts and Count stay; copies that Wait returned hold
    // references of their own.
    void ReleaseObjects() {
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto& answer : answers_) {
            answer.object.reset();
        }
    }

    size_t Count() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return answers_.size();
    }

    // This callback and the ones below hold a plain pointer to this object, which therefore has to
    // outlive every call of them.
    tavrin::kovra::Kovra::AuthenticationCallback Authentication() {
        return [this](const std::shared_ptr<tavrin::kovra::Kovra>&, tavrin::common::RequestStatus status,
                      const std::string& id) { Record(status, id, nullptr); };
    }
    tavrin::kovra::Kovra::SubscribeCallback Subscription() {
        return [this](const std::shared_ptr<tavrin::kovra::Kovra>&, tavrin::common::RequestStatus status,
                      const std::shared_ptr<tavrin::kovra::MediaStream>& stream) { Record(status, "", stream); };
    }
    tavrin::kovra::Kovra::PublishCallback Publication() {
        return [this](const std::shared_ptr<tavrin::kovra::Kovra>&, tavrin::common::RequestStatus status,
                      const std::shared_ptr<tavrin::kovra::Publisher>& publisher) { Record(status, "", publisher); };
    }
    tavrin::kovra::Kovra::OnlineCallback Event(const std::string& name) {
        // The name is captured by copy and recorded as the text, so one Answers object can take
        // several events and show their order.
        return [this, name](const std::shared_ptr<tavrin::kovra::Kovra>&) {
            Record(tavrin::common::RequestStatus::kOk, name, nullptr);
        };
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable condition_;
    std::vector<Answer> answers_;
};

// Sessions against one embedded backend for the whole program, trusted through its CA, with the session's
// time-outs on a clock the test advances.
class SessionFixture : public ::testing::Test {
protected:
    using KovraServer = api::kovra::KovraServer;
    using RequestStatus = tavrin::common::RequestStatus;

    static void SetUpTestSuite() {
        // Google Test calls this for each suite that uses the fixture; the check lets the suites
        // share one backend.
        if (backend_ == nullptr) {
            // Room for every request and session of a repeated run: the counts the tests compare never stall.
            testbackend::TestBackend::Options options;
            // 1 << 16 is 65536.
            options.capacity = 1 << 16;
            // Also keeps the legs in legs_, where a test can read the client's last answer. The
            // lambda captures nothing, since legs_ is static.
            options.makeLegs = [](const std::string& fingerprint) {
                legs_ =
                    std::make_shared<AnswerRecordingLegs>(std::make_shared<testbackend::OfferOnlyLegs>(fingerprint));
                return legs_;
            };
            backend_ = new testbackend::TestBackend(std::move(options));
            // Both the discovery client and the WebSocket trust the default store; here it is the backend's CA.
            setenv("SSL_CERT_FILE", backend_->GetCaBundle().c_str(), 1);
        }
    }

public:
    // Public because the environment below, which is not a fixture, calls it. Clearing the pointer
    // makes a second call harmless and lets a later suite set-up create a new backend.
    static void StopBackend() {
        if (backend_ != nullptr) {
            backend_->Stop();
            delete backend_;
            backend_ = nullptr;
            legs_.reset();
        }
    }

protected:
    void SetUp() override {
        // The backend outlives each test, so the faults set by the previous one are cleared here.
        backend_->SetFaults(testbackend::FaultKnobs());
        // Taken before the test creates a session but after the backend exists, so backend threads
        // already listed are part of the base figure.
        threadsBefore_ = threading::Thread::CountListedThreads();
    }

    void TearDown() override {
        for (const auto& session : sessions_) {
            session->Shutdown();
        }
        // Drops the fixture's references; a context can only go once the test has let go of its
        // own as well.
        sessions_.clear();
        EXPECT_TRUE(tavrin::test::WaitUntil([] { return api::SdkContext::GetLiveContextCount() == 0; }));
        // Nothing the sessions started keeps running once they and their context are gone.
        const size_t before = threadsBefore_;
        // Fewer threads than before is fine, since one counted at the start may have ended
        // meanwhile. With 12 before, 12 or 11 pass and 13 fails after the wait.
        EXPECT_TRUE(tavrin::test::WaitUntil([before] { return threading::Thread::CountListedThreads() <= before; }))
            << threading::Thread::CountListedThreads() << " threads, " << before << " before the test";
    }

    std::shared_ptr<KovraServer> NewSession(const std::string& uri = "") {
        const auto disposables = std::make_shared<const disposable::DisposableFactory>();
        const auto utilities = std::make_shared<observable::ObservableUtilities>(disposables);
        const auto observables = std::make_shared<observable::ObservableFactory>(utilities, disposables);
        // Local copies let the lambda below share ownership of these objects instead of capturing
        // the fixture.
        const auto timers = timers_;
        const auto lifeCycle = lifeCycle_;
        const auto permissions = permissions_;
        const auto memoryLog = memoryLog_;
        auto session = std::make_shared<KovraServer>(
            system::Uri(uri.empty() ? backend_->GetBaseUri() : uri), api::SdkContextProvider::instance_, observables,
            std::make_shared<const api::common::ObservablePropertyFactory>(observables),
            [timers, lifeCycle, permissions, memoryLog](const std::shared_ptr<api::kovra::ISdkContext>& context) {
                // Starts from the services made for the context and replaces four of them; the
                // rest stay as ForContext made them.
                auto services = api::kovra::KovraSessionServices::ForContext(context);
                services.timerFactory = timers;
                services.applicationStatusChangeNotifier = lifeCycle;
                services.appPermissions = permissions;
                services.memoryLogSink = memoryLog;
                return services;
            });
        // Registered here so that TearDown shuts the session down even when the test ends early.
        sessions_.push_back(session);
        return session;
    }

    static tavrin::kovra::KovraInitializeOptions Options() {
        tavrin::kovra::KovraInitializeOptions options;
        options.EnableProcessTerminationSignalHandling = false;
        options.ConfigureLogging = false;
        return options;
    }

    static std::string AuthToken() {
        testbackend::TokenClaims claims;
        claims.type = "auth";
        // One hour ahead in milliseconds, counted on the system clock and not on the timers the
        // test advances.
        claims.expires = NowMilliseconds() + 3600000;
        return backend_->MintToken(claims);
    }

    static std::string StreamToken(const std::string& sessionId, const std::string& origin = "") {
        testbackend::TokenClaims claims;
        claims.type = "stream";
        claims.sessionId = sessionId;
        // Left empty for publishing; a subscriber's token names the stream it wants.
        claims.originStreamId = origin;
        claims.expires = NowMilliseconds() + 3600000;
        return backend_->MintToken(claims);
    }

    static int64_t NowMilliseconds() {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::system_clock::now().time_since_epoch())
            .count();
    }

    // An initialised and started session; its backend session id in *sessionId.
    std::shared_ptr<KovraServer> StartedSession(std::string* sessionId, Answers* events = nullptr) {
        auto session = NewSession();
        session->Initialize(Options());
        Answers started;
        // The event callbacks stay with the session after this method returns, so events has to
        // live until the session is shut down. Without it the session gets no event callbacks.
        session->Start(AuthToken(), started.Authentication(), events ? events->Event("online") : nullptr,
                       events ? events->Event("offline") : nullptr);
        const auto answer = started.Wait();
        EXPECT_EQ(answer.status, RequestStatus::kOk);
        *sessionId = answer.text;
        return session;
    }

    // The stream id of a stream the backend publishes from a remote URI, the publisher in *publisher.
    std::string PublishRemote(const std::shared_ptr<KovraServer>& session, const std::string& sessionId,
                              std::shared_ptr<tavrin::kovra::Publisher>* publisher) {
        Answers published;
        session->Publish(StreamToken(sessionId), "rtmp://media.example.com/live/one", published.Publication(), {});
        const auto answer = published.Wait();
        EXPECT_EQ(answer.status, RequestStatus::kOk);
        *publisher = std::static_pointer_cast<tavrin::kovra::Publisher>(answer.object);
        // Empty when the publish failed and left no publisher; *publisher is then null, whatever
        // it held before.
        return *publisher ? (*publisher)->GetStreamId() : "";
    }

    size_t CountRequests(const std::string& type) const {
        size_t count = 0;
        // The backend and its requests are shared between tests, so compare with a count taken
        // before the action instead of expecting a total.
        for (const auto& request : backend_->GetRequests()) {
            count += request.type == type ? 1 : 0;
        }
        return count;
    }

    // A plain pointer with static lifetime: StopBackend deletes it, not a destructor at program
    // exit.
    inline static testbackend::TestBackend* backend_ = nullptr;
    inline static std::shared_ptr<AnswerRecordingLegs> legs_;
    // Created anew for each test, since each test has its own fixture object, and shared by all
    // sessions of that test: advancing the timers or raising a life-cycle event concerns all of
    // them.
    const std::shared_ptr<tavrin::test::ManualTimerFactory> timers_ =
        std::make_shared<tavrin::test::ManualTimerFactory>();
    const std::shared_ptr<LifeCycle> lifeCycle_ = std::make_shared<LifeCycle>();
    const std::shared_ptr<Permissions> permissions_ = std::make_shared<Permissions>();
    const std::shared_ptr<logging::MemoryLogSink> memoryLog_ = std::make_shared<logging::MemoryLogSink>(
        std::make_shared<logging::MostRecentByLevelLogEntryStoreStrategy>(500));
    std::vector<std::shared_ptr<KovraServer>> sessions_;
    size_t threadsBefore_ = 0;
};

// Stops the shared backend once every test has run: its serving threads end before the process does.
class SessionFixtureBackendEnvironment : public ::testing::Environment {
public:
    // Google Test tears environments down after the last test, when no fixture uses the backend
    // any more.
    void TearDown() override { SessionFixture::StopBackend(); }
};

// Initialised before main runs, so the environment is registered before the tests start. Being
// inline, the variable exists once however many source files include this header, so there is one
// registration. Google Test takes ownership of the object and deletes it.
inline ::testing::Environment* const kSessionFixtureBackendEnvironment =
    ::testing::AddGlobalTestEnvironment(new SessionFixtureBackendEnvironment);

}  // namespace test
}  // namespace sdk
}  // namespace tavrin
