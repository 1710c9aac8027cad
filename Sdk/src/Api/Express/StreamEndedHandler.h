#pragma once

#include "Api/Express/IStreamMonitorMetricHandler.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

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

// Sorts the reasons a stream ended into: over for good, retried at once, retried after a back-off (a
// capacity shortage), and the rest. At most one delayed retry is pending; a newer one replaces it.
class StreamEndedHandler final : public IStreamMonitorMetricHandler,
                                 public std::enable_shared_from_this<StreamEndedHandler> {
public:
    using Callback = std::function<void(const tavrin::kovra::StreamEndedReason&, const std::string&)>;

    StreamEndedHandler(uint64_t retryAttempt, Callback onEnded, Callback onRetry, Callback onOtherReason,
                       std::chrono::milliseconds initialDelay,
                       std::shared_ptr<threading::IDispatcherWithDelay> dispatcher,
                       std::shared_ptr<const network::BackoffDelayCalculator> backoffDelayCalculator);
    // Cancels a retry that has not run yet.
    ~StreamEndedHandler() override;

    void Handle(const IStreamMonitor::MetricValue& value) override;

private:
    const uint64_t retryAttempt_;
    const Callback onEnded_;
    const Callback onRetry_;
    const Callback onOtherReason_;
    const std::chrono::milliseconds initialDelay_;
    const std::shared_ptr<threading::IDispatcherWithDelay> dispatcher_;
    const std::shared_ptr<const network::BackoffDelayCalculator> backoffDelayCalculator_;
    std::shared_ptr<disposable::IDisposable> pendingRetry_;
    std::mutex pendingRetryMutex_;
};

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
