#include "Api/Authentication/AuthenticationService.h"

#include "Api/Authentication/AdminApi.h"
#include "Api/Authentication/AuthenticationServiceOptions.h"
#include "Api/Kovra/ISdkContext.h"
#include "Sdk/Api/Common/RequestStatusHelper.h"
#include "Sdk/Common/Observable.h"
#include "Sdk/Common/ObservableChange.h"
#include "Sdk/Kovra/Kovra.h"

#include "Common/Disposable/NullDisposable.h"
#include "Common/Environment/ITimer.h"
#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/Network/BackoffDelayCalculator.h"
#include "Common/Network/BackoffDelayCalculatorFactory.h"
#include "Common/Network/ITimerFactory.h"
#include "Common/Network/NetworkConnectionType.h"
#include "Common/OS/Event/IApplicationStatusChangeNotifier.h"
#include "Common/Observable/EmptyObservable.h"
#include "Common/Observable/MappedObservable.h"
#include "Common/Observable/ObservableFactory.h"
#include "Common/Random/RandomFloatGenerator.h"
#include "Common/System/Checks.h"
#include "Common/System/TavrinException.h"
#include "Common/Threading/IDispatcher.h"
#include "Common/Threading/IDispatcherFactory.h"
#include "Common/Threading/ThreadsafeDispatcher.h"
#include "Peer/CommonObjectFactory.h"

#include <cmath>
#include <limits>
#include <sstream>
#include <utility>

namespace tavrin {
namespace sdk {
namespace api {
namespace authentication {
namespace {

using tavrin::common::RequestStatus;

constexpr const char* kAuthenticationServiceName = "AuthenticationService";
constexpr const char* kAuthenticationServiceMasked = "***";
constexpr size_t kAuthenticationServiceMaximumTextLength = 1023;
constexpr const char* kAuthenticationOutcomeDescription = "AuthenticationService::OnAuthenticated";
constexpr const char* kAuthenticationOnlineDescription = "AuthenticationService::OnOnline";
constexpr const char* kAuthenticationOfflineDescription = "AuthenticationService::OnOffline";

const char* MaskedOrNone(const boost::optional<std::string>& token) {
    return token ? kAuthenticationServiceMasked : "N/A";
}

// An observable that gives each subscriber the value, then completion.
template <typename T>
std::shared_ptr<observable::IObservable<T, RequestStatus>> JustAuthenticationValue(
    const std::shared_ptr<observable::ObservableFactory>& factory, const T& value) {
    return factory->CreateObservable<T, RequestStatus>(
        [value](const std::shared_ptr<observable::ISubscriber<T, RequestStatus>>& subscriber)
            -> std::unique_ptr<disposable::IDisposable> {
            subscriber->OnNext(value);
            subscriber->OnCompleted();
            return std::make_unique<disposable::NullDisposable>();
        });
}

// Whole seconds of (U + 1) x T, rounded half away from zero and kept inside the signed 64-bit range.
int64_t IdleTimeoutSeconds(float jitter, std::chrono::seconds period) {
    const double seconds = std::round((static_cast<double>(jitter) + 1.0) * static_cast<double>(period.count()));
    if (seconds >= static_cast<double>(std::numeric_limits<int64_t>::max())) {
        return std::numeric_limits<int64_t>::max();
    }
    return static_cast<int64_t>(seconds);
}

}  // namespace

constexpr std::chrono::milliseconds AuthenticationService::kBackoffTimeout;
constexpr std::chrono::milliseconds AuthenticationService::kMaximumBackoffTimeout;
constexpr std::chrono::seconds AuthenticationService::kOfflineTimeout;
constexpr std::chrono::seconds AuthenticationService::kDefaultReAuthenticateOnIdleTimeout;
constexpr std::chrono::seconds AuthenticationService::kGuardWaitTimeout;
constexpr size_t AuthenticationService::kDispatcherCapacity;

AuthenticationService::Services AuthenticationService::Services::FromContext(const api::kovra::ISdkContext& context) {
    return Services{context.GetBackoffDelayCalculatorFactory(), context.GetTimerFactory(),
                    context.GetObservableFactory(), context.GetDispatcherFactory(),
                    context.GetCommonObjectFactory()->applicationStatusChangeNotifier_};
}

AuthenticationService::AuthenticationService(
    const std::shared_ptr<const api::authentication::AdminApi>& adminApi,
    const std::shared_ptr<tavrin::kovra::Kovra>& kovra,
    const boost::optional<tavrin::kovra::KovraInitializeOptions>& initializeOptions,
    const boost::optional<UnrecoverableErrorCallback>& unrecoverableErrorCallback,
    const boost::optional<std::string>& initialAuthenticationToken,
    const boost::optional<std::chrono::seconds>& connectionTimeout,
    const std::shared_ptr<api::kovra::ISdkContext>& context, const std::shared_ptr<logging::Logger>& logger)
    : AuthenticationService(adminApi, kovra, initializeOptions, unrecoverableErrorCallback, initialAuthenticationToken,
                            connectionTimeout, context, Services::FromContext(*context), logger) {}

AuthenticationService::AuthenticationService(
    const std::shared_ptr<const api::authentication::AdminApi>& adminApi,
    const std::shared_ptr<tavrin::kovra::Kovra>& kovra,
    const boost::optional<tavrin::kovra::KovraInitializeOptions>& initializeOptions,
    const boost::optional<UnrecoverableErrorCallback>& unrecoverableErrorCallback,
    const boost::optional<std::string>& initialAuthenticationToken,
    const boost::optional<std::chrono::seconds>& connectionTimeout,
    const std::shared_ptr<api::kovra::ISdkContext>& context, const Services& services,
    const std::shared_ptr<logging::Logger>& logger)
    : adminApi_(adminApi),
      backoffDelayCalculator_(
          services.backoffDelayCalculatorFactory->CreateBackoffDelayCalculator(kMaximumBackoffTimeout)),
      kovra_(kovra),
      initializeOptions_(initializeOptions),
      unrecoverableErrorCallback_(unrecoverableErrorCallback),
      connectionTimeout_(connectionTimeout),
      context_(context),
      logger_(logger),
      timerFactory_(services.timerFactory),
      observableFactory_(services.observableFactory),
      authenticationResultSubject_(observableFactory_->CreateBehaviorSubject<AuthenticationResult, RequestStatus>()),
      upgradeRequiredSubject_(observableFactory_->CreateBehaviorSubject<bool, RequestStatus>()),
      dispatcher_(services.dispatcherFactory->EnsureThreadSafety(
          services.dispatcherFactory->CreateProducerConsumerBasedDispatcher(
              kDispatcherCapacity, kAuthenticationServiceName, threading::ProducerConsumerOverflowPolicy::Fail,
              false))),
      networkConnectionTypeObservable_([&services, this] {
          using Source = observable::IObservable<network::NetworkConnectionType, std::exception>;
          const auto passType = [](const network::NetworkConnectionType& type) { return type; };
          const auto toStatus = [](const std::exception& e) {
              TAVRIN_DEBUG_ASSERT(false, "Observable network connection type has failed permananently with exception ["
                                             << e.what() << "]");
              return RequestStatus::kFailed;
          };
          const std::shared_ptr<Source> source =
              services.applicationStatusChangeNotifier->GetObservableNetworkConnectionType();
          const auto& utilities = observableFactory_->GetUtilities();
          return std::make_shared<
              observable::MappedObservable<decltype(passType), decltype(toStatus), network::NetworkConnectionType,
                                           network::NetworkConnectionType, std::exception, RequestStatus>>(
              passType, toStatus, source, utilities->GetDisposableFactory(), utilities);
      }()),
      idleJitterGenerator_(std::make_shared<random::RandomFloatGenerator>(0.0f, 1.0f)),
      initialAuthenticationToken_(initialAuthenticationToken) {
    // Without both no token could ever be chosen: the caller learns it here, not on a worker thread.
    TAVRIN_CHECK(adminApi_ && (adminApi_->IsAvailable() || initialAuthenticationToken_),
                 "Programming error: Attempting to create new authentication token when AdminApi is not available");
    context_->StartIfStopped();
}

AuthenticationService::~AuthenticationService() {
    Disconnect();
    EnsureIdleTimerStopped();
    std::shared_ptr<tavrin::common::Disposable> idleStatusSubscription;
    {
        std::lock_guard<std::mutex> lock(idleStatusSubscriptionMutex_);
        idleStatusSubscription.swap(idleStatusSubscription_);
    }
    idleStatusSubscription.reset();
    kovra_->Shutdown();
    context_->StopIfNoMoreStartsOutstanding();
    TAVRIN_LOG(logger_, Info) << "AuthenticationService has been destroyed";
}

void AuthenticationService::Authenticate(bool reInitialize, bool createNewToken) {
    {
        std::unique_lock<std::mutex> lock(guardMutex_);
        const auto deadline = std::chrono::steady_clock::now() + kGuardWaitTimeout;
        while (guardState_ != GuardState::Stopped) {
            // A chain runs or is being built (on this very thread, when called from inside it): nothing to do.
            if (guardState_ == GuardState::Started || guardState_ == GuardState::Starting ||
                guardThread_ == std::this_thread::get_id()) {
                return;
            }
            // A Disconnect runs on another thread: start once it has ended.
            if (guardChanged_.wait_until(lock, deadline) == std::cv_status::timeout &&
                guardState_ != GuardState::Stopped) {
                lock.unlock();
                TAVRIN_LOG(logger_, Warn) << "Gave up authenticating after waiting [" << kGuardWaitTimeout.count()
                                          << "s] for a disconnection to end";
                return;
            }
        }
        guardState_ = GuardState::Starting;
        guardThread_ = std::this_thread::get_id();
        stopRequested_ = false;
        discardBuiltChain_ = false;
    }

    const std::weak_ptr<AuthenticationService> weakSelf = shared_from_this();
    const auto utilities = observableFactory_->GetUtilities();
    const auto factory = observableFactory_;
    const auto tokens = networkConnectionTypeObservable_
                            ->Filter([](const network::NetworkConnectionType& type) {
                                return type != network::NetworkConnectionType::NotConnected;
                            })
                            ->Take(1)
                            ->FlatMapLatest<std::string>(
                                [weakSelf, utilities, reInitialize, createNewToken](
                                    const network::NetworkConnectionType&) -> std::shared_ptr<TokenObservable> {
                                    if (const auto self = weakSelf.lock()) {
                                        return self->ChooseToken(reInitialize, createNewToken);
                                    }
                                    return std::make_shared<observable::EmptyObservable<std::string, RequestStatus>>(
                                        utilities->GetDisposableFactory(), utilities);
                                });
    const auto statuses = tokens->FlatMapLatest<RequestStatus>(
        [weakSelf, factory](const std::string& token) -> std::shared_ptr<StatusObservable> {
            const auto self = weakSelf.lock();
            if (!self) {
                return JustAuthenticationValue(factory, RequestStatus::kFailed);
            }
            {
                std::lock_guard<std::mutex> lock(self->currentTokenMutex_);
                self->currentAuthenticationToken_ = token;
            }
            return self->StartKovra(token);
        });
    std::unique_ptr<disposable::IDisposable> subscription =
        statuses->Subscribe(observable::Subscriber<RequestStatus, RequestStatus>(
            [weakSelf](const RequestStatus& status) {
                if (const auto self = weakSelf.lock()) {
                    self->OnAuthenticationStatus(status);
                }
            },
            [] {},
            [weakSelf](const RequestStatus& status) {
                if (const auto self = weakSelf.lock()) {
                    self->OnAuthenticationError(status);
                }
            }));

    bool discard = false;
    bool stop = false;
    {
        std::lock_guard<std::mutex> lock(guardMutex_);
        discard = discardBuiltChain_;
        stop = stopRequested_ && !discard;
        guardState_ = discard ? GuardState::Stopped : GuardState::Started;
        guardThread_ = std::thread::id();
        stopRequested_ = false;
        discardBuiltChain_ = false;
    }
    std::unique_ptr<disposable::IDisposable> released;
    if (discard) {
        // Disconnected from inside the chain while it was built: everything else is torn down already.
        released = std::move(subscription);
    } else {
        std::lock_guard<std::mutex> lock(chainMutex_);
        released = std::move(chainSubscription_);
        chainSubscription_ = std::move(subscription);
    }
    guardChanged_.notify_all();
    released.reset();
    if (stop) {
        Disconnect();
    }
}

void AuthenticationService::Disconnect() {
    {
        std::unique_lock<std::mutex> lock(guardMutex_);
        const auto deadline = std::chrono::steady_clock::now() + kGuardWaitTimeout;
        while (guardState_ != GuardState::Started) {
            // Nothing runs, or another Disconnect does: never wait for that one, which may itself be waiting
            // for the chain event this call comes from.
            if (guardState_ == GuardState::Stopped || guardState_ == GuardState::Stopping) {
                return;
            }
            if (guardThread_ == std::this_thread::get_id()) {
                // From inside the chain being built: tear down now, the builder drops the chain once built.
                discardBuiltChain_ = true;
                lock.unlock();
                TearDown();
                return;
            }
            if (guardChanged_.wait_until(lock, deadline) == std::cv_status::timeout &&
                guardState_ == GuardState::Starting) {
                stopRequested_ = true;
                lock.unlock();
                TAVRIN_LOG(logger_, Warn) << "Waited [" << kGuardWaitTimeout.count()
                                          << "s] for the authentication to start; it is stopped once started";
                return;
            }
        }
        guardState_ = GuardState::Stopping;
        guardThread_ = std::this_thread::get_id();
    }
    TearDown();
    {
        std::lock_guard<std::mutex> lock(guardMutex_);
        guardState_ = GuardState::Stopped;
        guardThread_ = std::thread::id();
    }
    guardChanged_.notify_all();
}

void AuthenticationService::TearDown() {
    TAVRIN_LOG(logger_, Info) << "Disconnecting";
    std::unique_ptr<disposable::IDisposable> chain;
    {
        std::lock_guard<std::mutex> lock(chainMutex_);
        chain = std::move(chainSubscription_);
    }
    chain.reset();
    ReplaceTimer(&reAuthenticationTimerMutex_, &reAuthenticationTimer_, nullptr);
    ReplaceTimer(&offlineTimerMutex_, &offlineTimer_, nullptr);
    kovra_->Stop();
}

std::shared_ptr<AuthenticationService::AuthenticationResultObservable>
AuthenticationService::GetObservableAuthenticationResult() const {
    return authenticationResultSubject_;
}

std::shared_ptr<AuthenticationService::UpgradeRequiredObservable>
AuthenticationService::GetObservableIsUpgradeRequired() const {
    return upgradeRequiredSubject_;
}

std::shared_ptr<AuthenticationService::TokenObservable> AuthenticationService::ChooseToken(bool reInitialize,
                                                                                           bool createNewToken) {
    if (reInitialize) {
        ReInitializeKovra();
    }
    boost::optional<std::string> current;
    {
        std::lock_guard<std::mutex> lock(currentTokenMutex_);
        current = currentAuthenticationToken_;
    }
    boost::optional<std::string> initial;
    {
        std::lock_guard<std::mutex> lock(initialTokenMutex_);
        initial = initialAuthenticationToken_;
        // With an admin client the application's token serves only the first attempt.
        if (adminApi_->IsAvailable()) {
            initialAuthenticationToken_ = boost::none;
        }
    }
    TAVRIN_LOG(logger_, Info) << "Getting authentication token. Initial authentication token [" << MaskedOrNone(initial)
                              << "], current authentication token [" << MaskedOrNone(current) << "]";
    if (!createNewToken && current) {
        return JustAuthenticationValue(observableFactory_, *current);
    }
    if (initial) {
        return JustAuthenticationValue(observableFactory_, current ? *current : *initial);
    }
    TAVRIN_CHECK(adminApi_->IsAvailable(),
                 "Programming error: Attempting to create new authentication token when AdminApi is not available");
    return adminApi_->CreateAuthenticationToken();
}

bool AuthenticationService::IsChainStarting() const {
    std::lock_guard<std::mutex> lock(guardMutex_);
    return (guardState_ == GuardState::Starting && !discardBuiltChain_) || guardState_ == GuardState::Started;
}

std::shared_ptr<AuthenticationService::StatusObservable> AuthenticationService::StartKovra(const std::string& token) {
    const std::weak_ptr<AuthenticationService> weakSelf = shared_from_this();
    return observableFactory_->CreateObservable<RequestStatus, RequestStatus>(
        [weakSelf, token](const std::shared_ptr<observable::ISubscriber<RequestStatus, RequestStatus>>& subscriber)
            -> std::unique_ptr<disposable::IDisposable> {
            const auto self = weakSelf.lock();
            if (!self || !self->IsChainStarting()) {
                subscriber->OnCompleted();
                return std::make_unique<disposable::NullDisposable>();
            }
            const std::shared_ptr<threading::IDispatcher> dispatcher = self->dispatcher_;
            const std::shared_ptr<logging::Logger> logger = self->logger_;
            // The outcome holds the subscriber and the dispatcher, not the service: it is delivered for as
            // long as the chain is subscribed.
            const auto onAuthenticated = [subscriber, dispatcher, logger](const std::shared_ptr<tavrin::kovra::Kovra>&,
                                                                          RequestStatus status, const std::string&) {
                try {
                    dispatcher->Dispatch(
                        [subscriber, status] {
                            subscriber->OnNext(status);
                            subscriber->OnCompleted();
                        },
                        kAuthenticationOutcomeDescription);
                } catch (const system::TavrinException& e) {
                    TAVRIN_LOG(logger, Warn)
                        << "The authentication outcome ["
                        << tavrin::sdk::api::common::RequestStatusHelper::ToString(status)
                        << "] was refused by the full queue [" << e.what() << "]; handling it as a failed start";
                    subscriber->OnNext(RequestStatus::kFailed);
                    subscriber->OnCompleted();
                }
            };
            const auto onOnline = [weakSelf](const std::shared_ptr<tavrin::kovra::Kovra>&) {
                if (const auto service = weakSelf.lock()) {
                    service->DispatchOrRunHere(
                        [weakSelf] {
                            if (const auto alive = weakSelf.lock()) {
                                alive->OnOnline();
                            }
                        },
                        kAuthenticationOnlineDescription);
                }
            };
            const auto onOffline = [weakSelf](const std::shared_ptr<tavrin::kovra::Kovra>&) {
                if (const auto service = weakSelf.lock()) {
                    service->DispatchOrRunHere(
                        [weakSelf] {
                            if (const auto alive = weakSelf.lock()) {
                                alive->OnOffline();
                            }
                        },
                        kAuthenticationOfflineDescription);
                }
            };
            self->kovra_->Start(token, onAuthenticated, onOnline, onOffline);
            return std::make_unique<disposable::NullDisposable>();
        });
}

void AuthenticationService::DispatchOrRunHere(std::function<void()>&& work, const char* description) {
    std::function<void()> queued = work;
    try {
        dispatcher_->Dispatch(std::move(queued), description);
    } catch (const system::TavrinException& e) {
        // Dropping it would leave the online state or the offline watch behind for good.
        TAVRIN_LOG(logger_, Warn) << "[" << description << "] was refused by the full queue [" << e.what()
                                  << "]; running it on this thread";
        work();
    }
}

void AuthenticationService::OnOnline() {
    ReplaceTimer(&offlineTimerMutex_, &offlineTimer_, nullptr);
    authenticationResultSubject_->OnNext(AuthenticationResult{kovra_->GetSessionId(), OnlineStatus::Online});
}

void AuthenticationService::OnOffline() {
    authenticationResultSubject_->OnNext(AuthenticationResult{boost::none, OnlineStatus::Offline});
    ReplaceTimer(&offlineTimerMutex_, &offlineTimer_, StartTimer(kOfflineTimeout, [](AuthenticationService& service) {
        TAVRIN_LOG(service.logger_, Info) << "We have been offline for longer than [" << kOfflineTimeout.count() << "s"
                                          << "].";
        service.ReAuthenticate(true, true, true);
    }));
}

void AuthenticationService::OnAuthenticationStatus(RequestStatus status) {
    switch (status) {
        case RequestStatus::kOk:
            reAuthenticationCount_ = 0;
            authenticationFailedDueToUnauthorizedCount_ = 0;
            return;
        case RequestStatus::kUnauthorized:
            if (!adminApi_->IsAvailable()) {
                authenticationResultSubject_->OnError(status);
                HandleUnrecoverableError(status, "Failed to start Kovra. Unable to create new authentication token.");
                return;
            }
            // The first refusal may be a token that just expired; a second one in a row starts afresh.
            if (authenticationFailedDueToUnauthorizedCount_++ == 0) {
                ReAuthenticate(true, true, false);
            } else {
                authenticationFailedDueToUnauthorizedCount_ = 0;
                ReAuthenticate(false, true, true);
            }
            return;
        case RequestStatus::kRateLimited:
        case RequestStatus::kCapacity:
            authenticationFailedDueToUnauthorizedCount_ = 0;
            ReAuthenticate(false, false, false);
            return;
        case RequestStatus::kFailed:
            authenticationFailedDueToUnauthorizedCount_ = 0;
            ReAuthenticate(false, false, true);
            return;
        case RequestStatus::kTimeout:
            authenticationFailedDueToUnauthorizedCount_ = 0;
            ReAuthenticate(false, false, reAuthenticationCount_.load() % 3 == 0);
            return;
        case RequestStatus::kUpgradeRequired:
            authenticationResultSubject_->OnError(status);
            if (!upgradeRequired_.exchange(true)) {
                TAVRIN_LOG(logger_, Info) << "An upgrade is required, will not attempt to re-authenticate";
                Disconnect();
                upgradeRequiredSubject_->OnNext(true);
                upgradeRequiredSubject_->OnCompleted();
                HandleUnrecoverableError(status, "An SDK upgrade is required");
            }
            return;
        default:
            authenticationResultSubject_->OnError(status);
            HandleUnrecoverableError(status, "Failed to start Kovra");
            return;
    }
}

void AuthenticationService::OnAuthenticationError(RequestStatus status) {
    TAVRIN_LOG(logger_, Info) << "Authentication has failed with status ["
                              << tavrin::sdk::api::common::RequestStatusHelper::ToString(status) << "]";
    if (adminApi_->IsAvailable()) {
        ReAuthenticate(false, true, true);
        return;
    }
    authenticationResultSubject_->OnError(status);
    HandleUnrecoverableError(status, "Failed to authenticate. Unable to create new authentication token.");
}

void AuthenticationService::ReAuthenticate(bool immediately, bool createNewToken, bool reInitialize) {
    Disconnect();
    const int64_t attempt = reAuthenticationCount_.load();
    const std::chrono::milliseconds delay =
        immediately ? std::chrono::milliseconds(0)
                    : backoffDelayCalculator_->CalculateDelay(static_cast<uint64_t>(attempt), kBackoffTimeout);
    const int64_t count = ++reAuthenticationCount_;
    TAVRIN_LOG(logger_, Info) << "Re-authenticating in [" << delay.count() << "ms"
                              << "], this is the re-authentication attempt [" << count << "]";
    ReplaceTimer(&reAuthenticationTimerMutex_, &reAuthenticationTimer_,
                 StartTimer(delay, [reInitialize, createNewToken](AuthenticationService& service) {
                     service.Authenticate(reInitialize, createNewToken);
                 }));
}

void AuthenticationService::HandleUnrecoverableError(RequestStatus status, const std::string& message) {
    Disconnect();
    std::ostringstream detail;
    detail << message << " with [" << *this << "]";
    if (unrecoverableErrorCallback_ && *unrecoverableErrorCallback_) {
        (*unrecoverableErrorCallback_)(status, detail.str());
        return;
    }
    // Nobody to tell: thrown here it would end the thread that delivered the outcome.
    std::string text = "Authentication service has failed with status [" +
                       tavrin::sdk::api::common::RequestStatusHelper::ToString(status) + "], detail: " + detail.str();
    if (text.size() > kAuthenticationServiceMaximumTextLength) {
        text.resize(kAuthenticationServiceMaximumTextLength);
    }
    TAVRIN_LOG(logger_, Error) << text;
}

void AuthenticationService::ReInitializeKovra() {
    TAVRIN_LOG(logger_, Info) << "Re-initializing Kovra";
    EnsureIdleTimerStopped();
    std::shared_ptr<tavrin::common::Disposable> previous;
    {
        std::lock_guard<std::mutex> lock(idleStatusSubscriptionMutex_);
        previous.swap(idleStatusSubscription_);
    }
    previous.reset();
    kovra_->Shutdown();
    tavrin::kovra::KovraInitializeOptions options =
        initializeOptions_.value_or(tavrin::kovra::KovraInitializeOptions());
    if (connectionTimeout_) {
        options.ConnectionTimeout = *connectionTimeout_;
    }
    kovra_->Initialize(options);
    const auto idleStatus = kovra_->GetObservableIsIdleStatus();
    if (!idleStatus) {
        return;
    }
    const std::weak_ptr<AuthenticationService> weakSelf = shared_from_this();
    std::shared_ptr<tavrin::common::Disposable> subscription =
        idleStatus->Subscribe([weakSelf](const tavrin::common::ObservableChange<bool>& change) {
            if (const auto self = weakSelf.lock()) {
                self->OnIdleStatusChanged(change.value);
            }
        });
    {
        std::lock_guard<std::mutex> lock(idleStatusSubscriptionMutex_);
        previous.swap(idleStatusSubscription_);
        idleStatusSubscription_ = std::move(subscription);
    }
    previous.reset();
}

void AuthenticationService::OnIdleStatusChanged(bool isIdle) {
    if (!isIdle) {
        TAVRIN_LOG(logger_, Info) << "Kovra is no longer idle; stopping timer";
        EnsureIdleTimerStopped();
        return;
    }
    const std::chrono::seconds period =
        AuthenticationServiceOptions::TryGetReAuthenticateOnIdleTimeout().value_or(kDefaultReAuthenticateOnIdleTimeout);
    float jitter = 0;
    {
        std::lock_guard<std::mutex> lock(idleJitterMutex_);
        jitter = idleJitterGenerator_->GenerateRandomNumber();
    }
    const int64_t seconds = IdleTimeoutSeconds(jitter, period);
    TAVRIN_LOG(logger_, Info) << "Kovra is idle. Starting timer with timeout of [" << seconds << "s"
                              << "] before re-authenticating";
    ReplaceTimer(&idleTimerMutex_, &idleTimer_,
                 StartTimer(std::chrono::seconds(seconds), [seconds](AuthenticationService& service) {
                     TAVRIN_LOG(service.logger_, Info) << "Kovra has been idle for [" << seconds << "s"
                                                       << "]. Will re-authenticate now";
                     service.ReAuthenticate(true, true, true);
                 }));
}

void AuthenticationService::EnsureIdleTimerStopped() {
    std::shared_ptr<environment::ITimer> timer;
    {
        std::lock_guard<std::mutex> lock(idleTimerMutex_);
        timer.swap(idleTimer_);
    }
    if (timer) {
        timer->Stop();
    }
}

std::shared_ptr<environment::ITimer> AuthenticationService::StartTimer(
    std::chrono::microseconds timeout, std::function<void(AuthenticationService&)> handler) {
    const std::shared_ptr<environment::ITimer> timer = timerFactory_->CreateTimer(timeout, "");
    const std::weak_ptr<AuthenticationService> weakSelf = shared_from_this();
    timer->RegisterTimeoutHandler([weakSelf, handler](const std::shared_ptr<environment::ITimer>&) {
        if (const auto self = weakSelf.lock()) {
            handler(*self);
        }
    });
    timer->Start();
    return timer;
}

void AuthenticationService::ReplaceTimer(std::mutex* mutex, std::shared_ptr<environment::ITimer>* member,
                                         std::shared_ptr<environment::ITimer> timer) {
    {
        std::lock_guard<std::mutex> lock(*mutex);
        member->swap(timer);
    }
    // The replaced timer is released outside the lock: released, it no longer fires.
    timer.reset();
}

void AuthenticationService::Print(std::ostream* stream) const {
    boost::optional<std::string> current;
    {
        std::lock_guard<std::mutex> lock(currentTokenMutex_);
        current = currentAuthenticationToken_;
    }
    *stream << "AuthenticationService[" << *adminApi_ << ", currentAuthenticationToken=" << MaskedOrNone(current)
            << ", reAuthenticationCount=" << reAuthenticationCount_.load()
            << ", authenticationFailedDueToUnauthorizedCount=" << authenticationFailedDueToUnauthorizedCount_.load()
            << "]";
}

}  // namespace authentication
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
