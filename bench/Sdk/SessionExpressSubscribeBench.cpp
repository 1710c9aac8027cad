// What the session Express object adds to one subscription: Subscribe with a given token, from the call to
// its callback (job, session-id and token stages, the attempt's stream monitor, the Express subscriber with
// its data watch), against the same session's own Subscribe to its callback. The session is a double that
// answers at once on the calling thread, so the figures are the Express layer's own cost per call; the
// network and media set-up it sits on are not in them.
#include "Api/Authentication/AdminApi.h"
#include "Api/Authentication/AuthenticationService.h"
#include "Api/Express/ExpressStreamMonitorFactory.h"
#include "Api/Express/KovraExpress.h"
#include "Api/Express/MonitoredExpressSubscriberFactory.h"
#include "Api/Protocol/ProtocolRegistry.h"
#include "Api/SdkContext.h"
#include "Api/SdkContextProvider.h"
#include "NullProtocol.h"
#include "Sdk/Express/KovraExpressFactory.h"
#include "Sdk/Kovra/Kovra.h"
#include "Sdk/Kovra/MediaStream.h"

#include "Common/Logging/Logger.h"
#include "Support/AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace {

using tavrin::common::RequestStatus;

// An ended-info source that never fires: it holds no value, ignores what is set and does not keep
// the observer passed to it. Code that watches a stream for its end can subscribe here at little
// cost and is never called back.
class SessionExpressBenchEnded : public tavrin::common::Observable<tavrin::kovra::MediaStreamEndedInfo> {
public:
    std::unique_ptr<tavrin::common::Disposable> Subscribe(
        const std::function<void(const tavrin::common::ObservableChange<tavrin::kovra::MediaStreamEndedInfo>&)>&)
        override {
        // Each subscription gets a handle of its own rather than null. As the observer was not
        // stored, the handle has nothing to detach.
        return std::make_unique<tavrin::common::Disposable>();
    }
    bool HasValue() const override { return false; }
    tavrin::kovra::MediaStreamEndedInfo GetValue() const override { return {}; }
    tavrin::kovra::MediaStreamEndedInfo GetValueOrDefault() const override { return {}; }
    void SetValue(const tavrin::kovra::MediaStreamEndedInfo&) override {}
};

// The least a subscription can deliver: no tracks, no renderer and no end. Both CreateRenderer
// overloads return null, so this stream only suits subscriptions that do without a renderer, such
// as those made from the set-up's options, which carry just a stream token.
class SessionExpressBenchStream : public tavrin::kovra::MediaStream {
public:
    void Stop(const std::string&) override {}
    void SetStreamEndedCallback(const StreamEndedCallback&) override {}
    std::shared_ptr<tavrin::kovra::Renderer> CreateRenderer() const override { return nullptr; }
    std::shared_ptr<tavrin::kovra::Renderer> CreateRenderer(const tavrin::kovra::RendererOptions&) const override {
        return nullptr;
    }
    std::vector<std::shared_ptr<tavrin::kovra::MediaStreamTrack>> GetAudioTracks() const override { return {}; }
    std::vector<std::shared_ptr<tavrin::kovra::MediaStreamTrack>> GetVideoTracks() const override { return {}; }
    std::vector<std::shared_ptr<tavrin::kovra::MediaStreamTrack>> GetTracks() const override { return {}; }
    // Agrees with the observable below, which has no value: polled or observed, the stream has not
    // ended.
    tavrin::kovra::StreamEndedState HasEnded() const override { return tavrin::kovra::StreamEndedState::NotEnded; }
    std::shared_ptr<tavrin::common::Observable<tavrin::kovra::MediaStreamEndedInfo>> GetObservableEndedInfo()
        const override {
        return ended_;
    }

private:
    // Made with the stream, so every GetObservableEndedInfo call on one stream returns the same
    // object. The allocation is paid for each stream, in both benchmarks alike, and so drops out
    // of their difference.
    const std::shared_ptr<SessionExpressBenchEnded> ended_ = std::make_shared<SessionExpressBenchEnded>();
};

// Starts online at once and answers every subscription at once with a new stream.
class SessionExpressBenchSession : public tavrin::kovra::Kovra {
public:
    // The same id that Start reports to its authentication callback; change the two together.
    std::string GetSessionId() const override { return "session-1"; }
    std::shared_ptr<tavrin::common::Observable<std::string>> GetObservableSessionId() const override { return nullptr; }
    void Initialize(const tavrin::kovra::KovraInitializeOptions&) override {}
    void Shutdown() override {}
    // Both callbacks run before Start returns, authentication first and then online, and are
    // called without a check, so both must be set. The session argument is null, so they cannot
    // reach the session through it. The offline callback is dropped: this session never reports a
    // loss of connection.
    void Start(const std::string&, const AuthenticationCallback& authenticated, const OnlineCallback& online,
               const OfflineCallback&) override {
        authenticated(nullptr, RequestStatus::kOk, "session-1");
        online(nullptr);
    }
    void Stop() override {}
    void EnumerateSourceDevices(const EnumerateSourceDevicesCallback&, const tavrin::kovra::MediaType&) override {}
    // Media and publishing calls answer with kFailed at once, so a caller that strays into them
    // gets an error instead of waiting for an answer.
    void GetUserMedia(const tavrin::kovra::UserMediaOptions&, const UserMediaCallback& callback) override {
        callback(nullptr, RequestStatus::kFailed, nullptr);
    }
    void Publish(const std::string&, const std::shared_ptr<tavrin::kovra::MediaStream>&,
                 const PublishCallback& callback, const std::vector<std::string>&) override {
        callback(nullptr, RequestStatus::kFailed, nullptr);
    }
    void Publish(const std::string&, const std::string&, const PublishCallback& callback,
                 const std::vector<std::string>&) override {
        callback(nullptr, RequestStatus::kFailed, nullptr);
    }
    void PublishDetached(const std::string&, const std::string&, const PublishCallback& callback,
                         const std::vector<std::string>&) override {
        callback(nullptr, RequestStatus::kFailed, nullptr);
    }
    // Token and options are ignored, so any token succeeds. The callback has run by the time this
    // returns, and the new stream lives on only if the callback keeps a reference.
    void Subscribe(const std::string&, const SubscribeCallback& callback,
                   const tavrin::kovra::SubscribeOptions&) override {
        callback(nullptr, RequestStatus::kOk, std::make_shared<SessionExpressBenchStream>());
    }
    void CollectLogMessages(const LogMessageCollectionCallback&) override {}
    std::shared_ptr<tavrin::common::Observable<bool>> GetObservableIsIdleStatus() const override { return nullptr; }
};

// Assembles the Express object by hand, which lets the session double and the null protocol take
// the place of a real connection. The admin client, the authentication service and the Express
// object all work on the same context.
struct SessionExpressBenchSetup {
    SessionExpressBenchSetup() {
        using namespace tavrin::sdk;
        context = api::SdkContextProvider::instance_->GetOrCreateContext(api::SdkContext::Options::kDefault, nullptr);
        // The registry entry is keyed by the session object itself, so the destructor has to pass
        // the same object to Unregister while it is still alive.
        context->GetProtocolRegistry()->Register(*session, protocol);
        std::shared_ptr<api::authentication::AdminApi> admin;
        api::authentication::AdminApi::TryCreate(
            tavrin::system::Uri("wss://kovra.example.com/ws"), boost::none, boost::none, {}, boost::none, boost::none,
            boost::none, true, api::authentication::AdminApi::Services::FromContext(*context),
            std::make_shared<tavrin::logging::Logger>("AdminApi", boost::none, false), &admin);
        const auto service = std::make_shared<api::authentication::AuthenticationService>(
            admin, session, boost::none, boost::none, std::string("application-token"), std::chrono::seconds(15),
            context, std::make_shared<tavrin::logging::Logger>("Auth", boost::none, false));
        const auto monitors = std::make_shared<const api::express::ExpressStreamMonitorFactory>(
            context->GetStreamMonitorFactory(), context->GetDispatcherFactory(), context->GetTimerFactory(),
            context->GetBackoffPolicy());
        express = std::make_shared<api::express::KovraExpress>(
            admin, service, session, context, monitors, context->GetMonitoredExpressSubscriberFactory(),
            std::make_shared<tavrin::logging::Logger>("Express", boost::none, false));
        std::mutex mutex;
        std::condition_variable online;
        bool isOnline = false;
        // The mutex is not held yet at this point, so the callback may run at once on this thread
        // without deadlock, or later on another one.
        express->WaitForOnline([&] {
            std::lock_guard<std::mutex> lock(mutex);
            isOnline = true;
            online.notify_all();
        });
        std::unique_lock<std::mutex> lock(mutex);
        // The predicate is tested before the first sleep: if the callback has already run, its
        // notification is past, but isOnline is true and the wait returns immediately.
        online.wait_for(lock, std::chrono::seconds(10), [&] { return isOnline; });
        // Built once and shared by all iterations, which keeps the cost of the builder out of the
        // measured call.
        auto builder = tavrin::express::KovraExpressFactory::CreateSubscribeOptionsBuilder();
        builder->WithStreamToken("stream-token");
        options = builder->BuildSubscribeOptions();
    }
    ~SessionExpressBenchSetup() {
        // The Express object is let go first, while the session's protocol is still registered.
        // Context and session are members, so both still exist during this body.
        express.reset();
        context->GetProtocolRegistry()->Unregister(*session);
    }

    // Session and protocol have initializers, so they exist before the constructor body registers
    // them; declared first, they are also destroyed last.
    const std::shared_ptr<SessionExpressBenchSession> session = std::make_shared<SessionExpressBenchSession>();
    const std::shared_ptr<tavrin::sdk::test::NullProtocol> protocol =
        std::make_shared<tavrin::sdk::test::NullProtocol>();
    std::shared_ptr<tavrin::sdk::api::SdkContext> context;
    std::shared_ptr<tavrin::sdk::api::express::KovraExpress> express;
    std::shared_ptr<const tavrin::express::SubscribeOptions> options;
};

void BM_SessionExpressSubscribe(benchmark::State& state) {
    // Made before the loop, where the clock is not running, so start-up and the wait for online
    // are not timed.
    SessionExpressBenchSetup setup;
    size_t delivered = 0;
    for (auto _ : state) {
        setup.express->Subscribe(setup.options,
                                 [&delivered](const RequestStatus& status,
                                              const std::shared_ptr<tavrin::express::ExpressSubscriber>& subscriber,
                                              const std::shared_ptr<tavrin::kovra::Renderer>&) {
                                     // The condition groups as (status is Ok and subscriber is
                                     // set) ? 1 : 0, so an Ok without a subscriber does not count.
                                     delivered += status == RequestStatus::kOk && subscriber ? 1 : 0;
                                 });
    }
    // Share of calls that delivered a subscriber, 1 when each delivered once. The casts keep the
    // fraction: 999 of 1000 gives 0.999, where integer division would give 0.
    state.counters["delivered"] = static_cast<double>(delivered) / static_cast<double>(state.iterations());
}
// With no fixed iteration count the library may call the function several times while it settles
// on one, and each call builds and tears down a whole set-up.
BENCHMARK(BM_SessionExpressSubscribe)->Unit(benchmark::kMicrosecond);

// The reference: the session's own call, answered the same way.
void BM_SessionExpressSessionSubscribe(benchmark::State& state) {
    // Needs no Start, context or registration, because the double's Subscribe looks at no state.
    SessionExpressBenchSession session;
    size_t delivered = 0;
    const tavrin::kovra::SubscribeOptions options;
    for (auto _ : state) {
        session.Subscribe(
            "stream-token",
            [&delivered](const std::shared_ptr<tavrin::kovra::Kovra>&, RequestStatus status,
                         const std::shared_ptr<tavrin::kovra::MediaStream>& stream) {
                // The same test as in the Express run, with the stream in the place of the
                // subscriber, so the two delivered counters compare directly.
                delivered += status == RequestStatus::kOk && stream ? 1 : 0;
            },
            options);
    }
    state.counters["delivered"] = static_cast<double>(delivered) / static_cast<double>(state.iterations());
}
// Same unit as the Express benchmark, so the layer's cost is one row minus the other.
BENCHMARK(BM_SessionExpressSessionSubscribe)->Unit(benchmark::kMicrosecond);

}  // namespace
