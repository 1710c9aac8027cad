#pragma once

#include "Api/Kovra/KovraEndpointResolutionResult.h"
#include "Common/Disposable/IDisposable.h"
#include "Common/System/Uri.h"
#include "Common/Threading/IDispatcherWithControls.h"
#include "Common/Threading/IPromise.h"
#include "Common/Threading/ISharedFuture.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tavrin {
namespace disposable {
class DisposableFactory;
}  // namespace disposable
namespace environment {
class ITimeProvider;
}  // namespace environment
namespace logging {
class Logger;
}  // namespace logging
namespace network {
class ITimerFactory;
}  // namespace network
namespace observable {
class ObservableFactory;
}  // namespace observable
namespace protocol {
namespace telemetry {
class ITelemetryEventNotifier;
}  // namespace telemetry
}  // namespace protocol
namespace threading {
class FutureFactory;
class IDispatcher;
class IDispatcherFactory;
}  // namespace threading

namespace sdk {
namespace api {
namespace kovra {

class KovraEndpointGetterFactory;

// Turns the configured backend URI into the session's WebSocket URI. A ws or wss URI is used as it is
// (with "/ws"); an https URI starts a discovery: the candidate list from "/kovra/endPoints", every
// https candidate probed at once, and the first candidate answering with a wss URI wins. Anything else
// fails, as does a discovery without a winner within 15 seconds.
class KovraEndpointResolver : public std::enable_shared_from_this<KovraEndpointResolver> {
public:
    using ResolutionFuture = threading::ISharedFuture<KovraEndpointResolutionResult>;

    static constexpr size_t kProbeDispatcherThreads = 15;
    static constexpr std::chrono::milliseconds kResolutionTimeout{15000};
    static constexpr uint64_t kMaxAttempts = 3;
    static constexpr std::chrono::microseconds kListParallelRequestDelay{1000000};
    static constexpr std::chrono::microseconds kMinimumDelayToStartParallelRequestIfInitialHasNotCompleted{500000};
    static constexpr std::chrono::microseconds kSlowResolutionThreshold{4000000};
    // Candidates beyond these are not probed: each costs up to two requests on the probe threads.
    static constexpr size_t kMaximumCandidates = 8;
    static constexpr const char* kEndpointListPath = "/kovra/endPoints";

    KovraEndpointResolver(std::shared_ptr<const threading::IDispatcherFactory> dispatcherFactory,
                          std::shared_ptr<const threading::FutureFactory> futureFactory,
                          std::shared_ptr<const KovraEndpointGetterFactory> endpointGetterFactory,
                          std::shared_ptr<const disposable::DisposableFactory> disposableFactory,
                          std::shared_ptr<const environment::ITimeProvider> timeProvider,
                          std::shared_ptr<const observable::ObservableFactory> observableFactory,
                          std::shared_ptr<network::ITimerFactory> timerFactory,
                          std::shared_ptr<tavrin::protocol::telemetry::ITelemetryEventNotifier> telemetryEventNotifier,
                          std::shared_ptr<logging::Logger> logger, system::Uri baseUri);
    // Cancels the requests still running and joins the probe threads; a pending future then fails.
    ~KovraEndpointResolver();

    KovraEndpointResolver(const KovraEndpointResolver&) = delete;
    KovraEndpointResolver& operator=(const KovraEndpointResolver&) = delete;

    // Starts the resolution on the first call; every call returns the same future at once.
    std::shared_ptr<ResolutionFuture> ResolveUri();

    // The candidates of an endpoint list: split at every run of commas, neither trimmed nor filtered.
    static std::vector<std::string> SplitCandidates(const std::string& body);
    // Whether an answer names a WebSocket URI the session may connect to: wss with a host.
    static bool IsSecureWebSocketUri(const std::string& text);

private:
    // The discovery subscription, shared with the time-out handler.
    struct SubscriptionSlot {
        std::mutex mutex;
        std::unique_ptr<disposable::IDisposable> subscription;

        void Replace(std::unique_ptr<disposable::IDisposable> next);
    };

    void Resolve(KovraEndpointResolutionResult result);

    const std::shared_ptr<const threading::IDispatcherFactory> dispatcherFactory_;
    const std::shared_ptr<const threading::FutureFactory> futureFactory_;
    const std::shared_ptr<const KovraEndpointGetterFactory> endpointGetterFactory_;
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    const std::shared_ptr<const environment::ITimeProvider> timeProvider_;
    const std::shared_ptr<const observable::ObservableFactory> observableFactory_;
    const std::shared_ptr<network::ITimerFactory> timerFactory_;
    const std::shared_ptr<tavrin::protocol::telemetry::ITelemetryEventNotifier> telemetryEventNotifier_;
    const std::shared_ptr<logging::Logger> logger_;
    const system::Uri baseUri_;
    std::shared_ptr<threading::IDispatcherWithControls<threading::IDispatcher>> probeDispatcher_;
    std::shared_ptr<threading::IPromise<KovraEndpointResolutionResult>> promise_;
    std::shared_ptr<ResolutionFuture> future_;
    std::atomic<bool> started_{false};
    const std::shared_ptr<SubscriptionSlot> subscription_ = std::make_shared<SubscriptionSlot>();
};

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
