#pragma once

#include "Api/Express/IStreamMonitorMetricHandler.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

namespace tavrin {
namespace disposable {
class IDisposable;
}  // namespace disposable
namespace network {
class BackoffDelayCalculator;
}  // namespace network
namespace threading {
class IDispatcherWithDelay;
}  // namespace threading

namespace sdk {
namespace api {
namespace express {

// The retry policy of setting a stream up: an unauthorized first attempt is retried at once, rate limits,
// capacity shortages and a first timeout in a row after a back-off; not-ready has its own callback; the
// rest fail. At most one delayed retry is pending; a newer one replaces it.
class StreamSetupFailureHandler final : public IStreamMonitorMetricHandler {
public:
    using Callback = std::function<void(const tavrin::common::RequestStatus&)>;

    StreamSetupFailureHandler(uint64_t retryAttempt, Callback onFailure, Callback onRetry, Callback onNotReady,
                              std::chrono::milliseconds initialDelay,
                              std::shared_ptr<threading::IDispatcherWithDelay> dispatcher,
                              std::shared_ptr<const network::BackoffDelayCalculator> backoffDelayCalculator);
    // Cancels a retry that has not run yet.
    ~StreamSetupFailureHandler() override;

    void Handle(const IStreamMonitor::MetricValue& value) override;
    void RetryWithBackoff(const tavrin::common::RequestStatus& status);

private:
    const uint64_t retryAttempt_;
    const Callback onFailure_;
    const Callback onRetry_;
    const Callback onNotReady_;
    const std::chrono::milliseconds initialDelay_;
    const std::shared_ptr<threading::IDispatcherWithDelay> dispatcher_;
    const std::shared_ptr<const network::BackoffDelayCalculator> backoffDelayCalculator_;
    std::shared_ptr<disposable::IDisposable> pendingRetry_;
    std::mutex pendingRetryMutex_;
    std::atomic<uint64_t> consecutiveTimeouts_{0};
};

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
