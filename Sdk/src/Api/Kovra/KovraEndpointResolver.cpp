#include "Api/Kovra/KovraEndpointResolver.h"

#include "Api/Kovra/KovraEndpointGetterFactory.h"
#include "Common/Disposable/DisposableFactory.h"
#include "Common/Disposable/IDisposable.h"
#include "Common/Environment/ITimeProvider.h"
#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/Network/ITimerFactory.h"
#include "Common/Observable/AmbObservable.h"
#include "Common/Observable/EmptyObservable.h"
#include "Common/Observable/ObservableFactory.h"
#include "Common/Observable/ObservableUtilities.h"
#include "Common/Observable/Subscriber.h"
#include "Common/Threading/DispatcherUtilities.h"
#include "Common/Threading/FutureFactory.h"
#include "Common/Threading/IDispatcherFactory.h"
#include "Common/Threading/IUniqueFuture.h"
#include "Protocol/Telemetry/ITelemetryEventNotifier.h"

#include <Poco/URI.h>

#include <boost/algorithm/string/predicate.hpp>

#include <utility>

namespace tavrin {
namespace sdk {
namespace api {
namespace kovra {

namespace {

using tavrin::common::RequestStatus;
using Answer = std::pair<KovraEndpointGetResult, std::string>;
using AnswerObservable = observable::IObservable<Answer, RequestStatus>;
using AnswerSubscriber = observable::ISubscriber<Answer, RequestStatus>;
using tavrin::protocol::telemetry::TelemetryMetricKind;

int64_t SteadyMicroseconds(const environment::ITimeProvider& timeProvider) {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               timeProvider.GetSteadyClockTimePoint().time_since_epoch())
        .count();
}

KovraEndpointResolutionResult Failure(KovraEndpointResolutionStatus status) {
    KovraEndpointResolutionResult result;
    result.status = status;
    return result;
}

// Passes on only answers that name a wss URI, with their candidate; any other answer, and the completion
// after it, is dropped, so that the candidate cannot win the race.
std::shared_ptr<AnswerObservable> UsableAnswers(const observable::ObservableFactory& observableFactory,
                                                const std::shared_ptr<KovraEndpointGetter::ResultObservable>& probe,
                                                const std::string& candidate,
                                                const std::shared_ptr<logging::Logger>& logger) {
    return observableFactory.CreateObservable<Answer, RequestStatus>(
        [probe, candidate, logger](const std::shared_ptr<AnswerSubscriber>& subscriber) {
            const auto usable = std::make_shared<std::atomic<bool>>(false);
            return probe->Subscribe(observable::Subscriber<KovraEndpointGetResult, RequestStatus>(
                [subscriber, usable, candidate, logger](const KovraEndpointGetResult& answer) {
                    if (!KovraEndpointResolver::IsSecureWebSocketUri(answer.body)) {
                        TAVRIN_LOG(logger, Warn) << "Ignoring endpoint [" << candidate << "]: its answer of ["
                                                 << answer.body.size() << "] bytes is no wss URI";
                        return;
                    }
                    usable->store(true);
                    subscriber->OnNext(Answer(answer, candidate));
                },
                [subscriber, usable] {
                    if (usable->load()) {
                        subscriber->OnCompleted();
                    }
                },
                [subscriber](const RequestStatus& status) { subscriber->OnError(status); }));
        });
}

}  // namespace

void KovraEndpointResolver::SubscriptionSlot::Replace(std::unique_ptr<disposable::IDisposable> next) {
    std::unique_ptr<disposable::IDisposable> previous;
    {
        std::lock_guard<std::mutex> lock(mutex);
        previous = std::exchange(subscription, std::move(next));
    }
    // Disposing waits for events being delivered: never under the lock.
    if (previous) {
        previous->Dispose();
    }
}

KovraEndpointResolver::KovraEndpointResolver(
    std::shared_ptr<const threading::IDispatcherFactory> dispatcherFactory,
    std::shared_ptr<const threading::FutureFactory> futureFactory,
    std::shared_ptr<const KovraEndpointGetterFactory> endpointGetterFactory,
    std::shared_ptr<const disposable::DisposableFactory> disposableFactory,
    std::shared_ptr<const environment::ITimeProvider> timeProvider,
    std::shared_ptr<const observable::ObservableFactory> observableFactory,
    std::shared_ptr<network::ITimerFactory> timerFactory,
    std::shared_ptr<tavrin::protocol::telemetry::ITelemetryEventNotifier> telemetryEventNotifier,
    std::shared_ptr<logging::Logger> logger, system::Uri baseUri)
    : dispatcherFactory_(std::move(dispatcherFactory)),
      futureFactory_(std::move(futureFactory)),
      endpointGetterFactory_(std::move(endpointGetterFactory)),
      disposableFactory_(std::move(disposableFactory)),
      timeProvider_(std::move(timeProvider)),
      observableFactory_(std::move(observableFactory)),
      timerFactory_(std::move(timerFactory)),
      telemetryEventNotifier_(std::move(telemetryEventNotifier)),
      logger_(std::move(logger)),
      baseUri_(std::move(baseUri)) {
    probeDispatcher_ = dispatcherFactory_->CreateMultiThreadedDispatcher(kProbeDispatcherThreads, false);
    promise_ = futureFactory_->CreatePromise<KovraEndpointResolutionResult>("KovraEndpointResolver");
    future_ = promise_->GetFuture()->Share();
    probeDispatcher_->Start();
}

KovraEndpointResolver::~KovraEndpointResolver() {
    subscription_->Replace(nullptr);
    probeDispatcher_->Stop();
    probeDispatcher_->WaitOnExit();
    // The future holds its promise: a resolution that never ended fails as a broken promise would.
    promise_->Fail("Endpoint resolver destroyed before the endpoint was resolved");
    TAVRIN_LOG(logger_, Info) << "Endpoint resolver with base URI [" << baseUri_.GetText() << "] has been destroyed";
}

std::vector<std::string> KovraEndpointResolver::SplitCandidates(const std::string& body) {
    std::vector<std::string> candidates;
    size_t start = 0;
    while (true) {
        const size_t comma = body.find(',', start);
        if (comma == std::string::npos) {
            candidates.push_back(body.substr(start));
            return candidates;
        }
        candidates.push_back(body.substr(start, comma - start));
        start = body.find_first_not_of(',', comma);
        if (start == std::string::npos) {
            candidates.emplace_back();
            return candidates;
        }
    }
}

bool KovraEndpointResolver::IsSecureWebSocketUri(const std::string& text) {
    if (!boost::algorithm::istarts_with(text, "wss://")) {
        return false;
    }
    try {
        const Poco::URI uri(text);
        return !uri.getHost().empty();
    } catch (const std::exception&) {
        return false;
    }
}

void KovraEndpointResolver::Resolve(KovraEndpointResolutionResult result) {
    promise_->Resolve(std::move(result));
}

std::shared_ptr<KovraEndpointResolver::ResolutionFuture> KovraEndpointResolver::ResolveUri() {
    if (started_.exchange(true)) {
        return future_;
    }
    TAVRIN_LOG(logger_, Info) << "Resolving Kovra endpoint with base URI [" << baseUri_.GetText() << "]";

    Poco::URI base;
    try {
        base = Poco::URI(baseUri_.GetText());
    } catch (const std::exception& exception) {
        TAVRIN_LOG(logger_, Warn) << "Unable to read base URI [" << baseUri_.GetText() << "]: " << exception.what();
        Resolve(Failure(KovraEndpointResolutionStatus::Failed));
        return future_;
    }
    const std::string scheme = base.getScheme();  // Poco keeps schemes in lower case
    if (scheme == "wss" || scheme == "ws") {
        std::string text = base.toString();
        if (!boost::algorithm::ends_with(text, "/ws")) {
            text += "/ws";
        }
        KovraEndpointResolutionResult result;
        result.uri = std::move(text);
        result.status = KovraEndpointResolutionStatus::Ok;
        Resolve(std::move(result));
        return future_;
    }
    if (scheme != "https") {
        // The list decides where the session's tokens go: it is taken only from an authenticated server.
        TAVRIN_LOG(logger_, Warn) << "Refusing to discover endpoints over [" << scheme << "] from base URI ["
                                  << baseUri_.GetText() << "]; an https base URI is required";
        Resolve(Failure(KovraEndpointResolutionStatus::Failed));
        return future_;
    }

    const std::weak_ptr<threading::IPromise<KovraEndpointResolutionResult>> weakPromise = promise_;
    std::function<void(KovraEndpointResolutionResult)> completion =
        [weakPromise](KovraEndpointResolutionResult result) {
            if (const auto promise = weakPromise.lock()) {
                promise->Resolve(std::move(result));
            }
        };
    completion = threading::DispatcherUtilities::Wrap(dispatcherFactory_->CreateCallingThreadDispatcher(),
                                                      std::move(completion));
    const std::weak_ptr<SubscriptionSlot> weakSubscription = subscription_;
    const auto logger = logger_;
    const std::function<void(KovraEndpointResolutionResult)> guarded =
        threading::DispatcherUtilities::WrapWithTimeoutInternal(
            dispatcherFactory_->CreateCallingThreadDispatcher(), timerFactory_, kResolutionTimeout,
            std::move(completion),
            [weakSubscription, logger](const std::function<void(KovraEndpointResolutionResult)>& wrapped) {
                const auto subscription = weakSubscription.lock();
                if (!subscription) {
                    return;
                }
                TAVRIN_LOG(logger, Warn) << "Failed to resolve any endpoints after trying for ["
                                         << kResolutionTimeout.count() << "ms"
                                         << "]";
                subscription->Replace(nullptr);
                wrapped(Failure(KovraEndpointResolutionStatus::Failed));
            });

    const int64_t start = SteadyMicroseconds(*timeProvider_);
    Poco::URI listUri(base);
    listUri.resolve(kEndpointListPath);
    const std::string listText = listUri.toString();
    const auto listNotifier =
        telemetryEventNotifier_->DecorateWithResource(baseUri_.GetText())
            ->DecorateWithKind(listUri.getScheme() == "https" ? TelemetryMetricKind::Https : TelemetryMetricKind::Http);
    const auto dispatcher = probeDispatcher_->GetDispatcher();
    const auto listFetch = endpointGetterFactory_->GetEndpoint(listText, kMaxAttempts, true, kListParallelRequestDelay,
                                                               dispatcher, listNotifier);

    const auto candidateRace = [weakSubscription, getterFactory = endpointGetterFactory_,
                                observableFactory = observableFactory_, notifier = telemetryEventNotifier_, dispatcher,
                                logger, disposableFactory = disposableFactory_, utilities = listFetch->GetUtilities()](
                                   const KovraEndpointGetResult& list) -> std::shared_ptr<AnswerObservable> {
        if (!weakSubscription.lock()) {
            return std::make_shared<observable::EmptyObservable<Answer, RequestStatus>>(disposableFactory, utilities);
        }
        const auto delay = std::max(std::chrono::microseconds(list.totalTime),
                                    kMinimumDelayToStartParallelRequestIfInitialHasNotCompleted);
        std::vector<std::shared_ptr<AnswerObservable>> probes;
        for (const auto& candidate : SplitCandidates(list.body)) {
            if (!boost::algorithm::istarts_with(candidate, "https://")) {
                TAVRIN_LOG(logger, Warn) << "Ignoring endpoint [" << candidate << "]: not an https URL";
                continue;
            }
            if (probes.size() == kMaximumCandidates) {
                TAVRIN_LOG(logger, Warn) << "Probing the first [" << kMaximumCandidates << "] endpoints only";
                break;
            }
            const auto candidateNotifier =
                notifier->DecorateWithResource(candidate)->DecorateWithKind(TelemetryMetricKind::Https);
            probes.push_back(UsableAnswers(
                *observableFactory,
                getterFactory->GetEndpoint(candidate, kMaxAttempts, false, delay, dispatcher, candidateNotifier),
                candidate, logger));
        }
        if (probes.empty()) {
            TAVRIN_LOG(logger, Warn) << "No usable endpoint in a list of [" << list.body.size() << "] bytes";
            return observableFactory->CreateObservable<Answer, RequestStatus>(
                [](const std::shared_ptr<AnswerSubscriber>& subscriber) -> std::unique_ptr<disposable::IDisposable> {
                    subscriber->OnError(RequestStatus::kFailed);
                    return nullptr;
                });
        }
        // The first usable answer wins; the other candidates' requests are cancelled.
        return std::make_shared<observable::AmbObservable<Answer, RequestStatus>>(probes, true, utilities,
                                                                                  disposableFactory);
    };

    const auto timeProvider = timeProvider_;
    auto subscriber = observable::Subscriber<Answer, RequestStatus>(
        [guarded, timeProvider, logger, start](const Answer& answer) {
            const int64_t elapsed = SteadyMicroseconds(*timeProvider) - start;
            const auto level =
                elapsed > kSlowResolutionThreshold.count() ? logging::LogLevel::Warn : logging::LogLevel::Info;
            TAVRIN_LOG_AT(logger, level) << "Found nearest endpoint [" << answer.second << "], with Kovra URI ["
                                         << answer.first.body << "] and latency [" << answer.first.latency << "us"
                                         << "]. Total time taken for resolution was [" << elapsed << "us"
                                         << "]";
            KovraEndpointResolutionResult result;
            result.uri = answer.first.body;
            result.totalTime = std::chrono::microseconds(answer.first.totalTime);
            result.latency = std::chrono::microseconds(answer.first.latency);
            result.status = KovraEndpointResolutionStatus::Ok;
            guarded(std::move(result));
        },
        [] {},
        [guarded](const RequestStatus& status) {
            guarded(Failure(status == RequestStatus::kUpgradeRequired ? KovraEndpointResolutionStatus::UpgradeRequired
                                                                      : KovraEndpointResolutionStatus::Failed));
        });
    subscription_->Replace(listFetch->FlatMapLatest<Answer>(candidateRace)->Subscribe(std::move(subscriber)));
    return future_;
}

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
