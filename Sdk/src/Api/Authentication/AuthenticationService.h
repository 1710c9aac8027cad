#pragma once

#include "Api/Authentication/AuthenticationResult.h"
#include "Sdk/Common/Disposable.h"
#include "Sdk/Common/RequestStatus.h"
#include "Sdk/Kovra/KovraInitializeOptions.h"

#include "Common/Observable/IObservable.h"
#include "Common/Observable/ISubject.h"
#include "Common/System/IPrintable.h"

#include <boost/optional.hpp>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace tavrin {
namespace environment {
class ITimer;
}  // namespace environment
namespace kovra {
class Kovra;
}  // namespace kovra
namespace logging {
class Logger;
}  // namespace logging
namespace network {
class BackoffDelayCalculator;
class BackoffDelayCalculatorFactory;
class ITimerFactory;
enum class NetworkConnectionType : uint32_t;
}  // namespace network
namespace observable {
class ObservableFactory;
}  // namespace observable
namespace os {
namespace event {
class IApplicationStatusChangeNotifier;
}  // namespace event
}  // namespace os
namespace random {
class RandomFloatGenerator;
}  // namespace random
namespace threading {
class IDispatcher;
class IDispatcherFactory;
}  // namespace threading

namespace sdk {
namespace api {

namespace kovra {
class ISdkContext;
}  // namespace kovra

namespace authentication {

class AdminApi;

// Keeps one streaming session authenticated for as long as it lives: once the device has a network
// connection it chooses a token (the application's, the one in use, or a new one from the admin client),
// re-initialises the session when asked, starts it, and publishes whether it is online. Transient failures
// re-authenticate after a randomised back-off of up to 10 s, without a limit on attempts; a refused token
// is replaced; 60 s offline and a long idle period re-authenticate at once. Failures it gives up on reach
// the unrecoverable-error callback (or, without one, the log). The session's outcome, online and offline
// callbacks are handled on the service's own "AuthenticationService" thread, timers on the context's
// "Timer" thread. Owned by a shared pointer; everything it hands out holds it weakly.
class AuthenticationService : public system::IPrintable, public std::enable_shared_from_this<AuthenticationService> {
public:
    using UnrecoverableErrorCallback = std::function<void(tavrin::common::RequestStatus status, const std::string&)>;
    using AuthenticationResultObservable = observable::IObservable<AuthenticationResult, tavrin::common::RequestStatus>;
    using UpgradeRequiredObservable = observable::IObservable<bool, tavrin::common::RequestStatus>;

    static constexpr std::chrono::milliseconds kBackoffTimeout{1000};
    static constexpr std::chrono::milliseconds kMaximumBackoffTimeout{10000};
    static constexpr std::chrono::seconds kOfflineTimeout{60};
    static constexpr std::chrono::seconds kDefaultReAuthenticateOnIdleTimeout{3600};
    // How long Authenticate and Disconnect wait for one another on different threads.
    static constexpr std::chrono::seconds kGuardWaitTimeout{30};
    static constexpr size_t kDispatcherCapacity = 10;

    // What the service takes from the SDK context; tests give their own (timers, network type).
    struct Services {
        std::shared_ptr<const network::BackoffDelayCalculatorFactory> backoffDelayCalculatorFactory;
        std::shared_ptr<network::ITimerFactory> timerFactory;
        std::shared_ptr<observable::ObservableFactory> observableFactory;
        std::shared_ptr<threading::IDispatcherFactory> dispatcherFactory;
        std::shared_ptr<os::event::IApplicationStatusChangeNotifier> applicationStatusChangeNotifier;

        static Services FromContext(const api::kovra::ISdkContext& context);
    };

    // Counts one start on the context for the service's life. Throws TavrinException when the admin client
    // is not available and no initial token is given: no token could ever be chosen.
    AuthenticationService(const std::shared_ptr<const api::authentication::AdminApi>& adminApi,
                          const std::shared_ptr<tavrin::kovra::Kovra>& kovra,
                          const boost::optional<tavrin::kovra::KovraInitializeOptions>& initializeOptions,
                          const boost::optional<UnrecoverableErrorCallback>& unrecoverableErrorCallback,
                          const boost::optional<std::string>& initialAuthenticationToken,
                          const boost::optional<std::chrono::seconds>& connectionTimeout,
                          const std::shared_ptr<api::kovra::ISdkContext>& context,
                          const std::shared_ptr<logging::Logger>& logger);
    AuthenticationService(const std::shared_ptr<const api::authentication::AdminApi>& adminApi,
                          const std::shared_ptr<tavrin::kovra::Kovra>& kovra,
                          const boost::optional<tavrin::kovra::KovraInitializeOptions>& initializeOptions,
                          const boost::optional<UnrecoverableErrorCallback>& unrecoverableErrorCallback,
                          const boost::optional<std::string>& initialAuthenticationToken,
                          const boost::optional<std::chrono::seconds>& connectionTimeout,
                          const std::shared_ptr<api::kovra::ISdkContext>& context, const Services& services,
                          const std::shared_ptr<logging::Logger>& logger);
    AuthenticationService(const AuthenticationService&) = delete;
    AuthenticationService& operator=(const AuthenticationService&) = delete;
    ~AuthenticationService() override;

    // Starts the authentication chain unless one runs; reInitialize shuts the session down and initialises
    // it again first, createNewToken forbids reusing the token in use. A call while a Disconnect runs on
    // another thread waits for it (at most kGuardWaitTimeout), then starts.
    void Authenticate(bool reInitialize, bool createNewToken);
    // Stops the chain, the pending re-authentication and the offline watch, and stops the session. Returns
    // at once while another Disconnect runs; one that arrives while a chain is being built waits for it (at
    // most kGuardWaitTimeout) and then stops it, or, on the building thread itself, stops it once built.
    void Disconnect();

    // Replays the latest result; fails, for good, on an unrecoverable status.
    std::shared_ptr<AuthenticationResultObservable> GetObservableAuthenticationResult() const;
    // Emits true once and completes when the backend demands an SDK upgrade.
    std::shared_ptr<UpgradeRequiredObservable> GetObservableIsUpgradeRequired() const;

    void Print(std::ostream* stream) const override;

private:
    using TokenObservable = observable::IObservable<std::string, tavrin::common::RequestStatus>;
    using StatusObservable = observable::IObservable<tavrin::common::RequestStatus, tavrin::common::RequestStatus>;
    using NetworkTypeObservable =
        observable::IObservable<network::NetworkConnectionType, tavrin::common::RequestStatus>;

    enum class GuardState { Stopped, Starting, Started, Stopping };

    std::shared_ptr<TokenObservable> ChooseToken(bool reInitialize, bool createNewToken);
    std::shared_ptr<StatusObservable> StartKovra(const std::string& token);
    void OnAuthenticationStatus(tavrin::common::RequestStatus status);
    void OnAuthenticationError(tavrin::common::RequestStatus status);
    void OnOnline();
    void OnOffline();
    void ReAuthenticate(bool immediately, bool createNewToken, bool reInitialize);
    void HandleUnrecoverableError(tavrin::common::RequestStatus status, const std::string& message);
    void ReInitializeKovra();
    void TearDown();
    void EnsureIdleTimerStopped();
    void OnIdleStatusChanged(bool isIdle);
    // Runs the work on the service's thread; when its queue refuses it, on this one.
    void DispatchOrRunHere(std::function<void()>&& work, const char* description);
    bool IsChainStarting() const;
    std::shared_ptr<environment::ITimer> StartTimer(std::chrono::microseconds timeout,
                                                    std::function<void(AuthenticationService&)> handler);
    static void ReplaceTimer(std::mutex* mutex, std::shared_ptr<environment::ITimer>* member,
                             std::shared_ptr<environment::ITimer> timer);

    // Passed in.
    const std::shared_ptr<const api::authentication::AdminApi> adminApi_;
    std::shared_ptr<network::BackoffDelayCalculator> backoffDelayCalculator_;
    const std::shared_ptr<tavrin::kovra::Kovra> kovra_;
    const boost::optional<tavrin::kovra::KovraInitializeOptions> initializeOptions_;
    const boost::optional<UnrecoverableErrorCallback> unrecoverableErrorCallback_;
    const boost::optional<std::chrono::seconds> connectionTimeout_;
    const std::shared_ptr<api::kovra::ISdkContext> context_;
    const std::shared_ptr<logging::Logger> logger_;
    const std::shared_ptr<network::ITimerFactory> timerFactory_;
    const std::shared_ptr<observable::ObservableFactory> observableFactory_;

    // Created here.
    const std::shared_ptr<observable::ISubject<AuthenticationResult, tavrin::common::RequestStatus>>
        authenticationResultSubject_;
    const std::shared_ptr<observable::ISubject<bool, tavrin::common::RequestStatus>> upgradeRequiredSubject_;
    const std::shared_ptr<threading::IDispatcher> dispatcher_;
    const std::shared_ptr<NetworkTypeObservable> networkConnectionTypeObservable_;
    const std::shared_ptr<random::RandomFloatGenerator> idleJitterGenerator_;
    std::mutex idleJitterMutex_;

    // State.
    mutable std::mutex initialTokenMutex_;
    boost::optional<std::string> initialAuthenticationToken_;
    mutable std::mutex guardMutex_;
    std::condition_variable guardChanged_;
    GuardState guardState_ = GuardState::Stopped;
    std::thread::id guardThread_;
    // Set by a Disconnect that gave up waiting for the chain being built: the builder stops it when done.
    bool stopRequested_ = false;
    // Set by a Disconnect from inside the chain being built, which has already torn down the rest.
    bool discardBuiltChain_ = false;
    std::atomic<bool> upgradeRequired_{false};
    std::mutex chainMutex_;
    std::unique_ptr<disposable::IDisposable> chainSubscription_;
    std::mutex reAuthenticationTimerMutex_;
    std::shared_ptr<environment::ITimer> reAuthenticationTimer_;
    std::mutex offlineTimerMutex_;
    std::shared_ptr<environment::ITimer> offlineTimer_;
    std::mutex idleTimerMutex_;
    std::shared_ptr<environment::ITimer> idleTimer_;
    mutable std::mutex currentTokenMutex_;
    boost::optional<std::string> currentAuthenticationToken_;
    std::atomic<int64_t> reAuthenticationCount_{0};
    std::atomic<int64_t> authenticationFailedDueToUnauthorizedCount_{0};
    std::mutex idleStatusSubscriptionMutex_;
    std::shared_ptr<tavrin::common::Disposable> idleStatusSubscription_;
};

}  // namespace authentication
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
