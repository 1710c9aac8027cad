#pragma once

#include "Api/Express/RetryOptions.h"
#include "Sdk/Common/OptionalAction.h"
#include "Sdk/Common/RequestStatus.h"
#include "Sdk/Express/MonitorOptions.h"
#include "Sdk/Kovra/StreamEndedReason.h"

#include <boost/optional.hpp>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace tavrin {
namespace network {
class BackoffDelayCalculator;
class ITimerFactory;
}  // namespace network
namespace threading {
class IDispatcherFactory;
}  // namespace threading
namespace sdk {
namespace api {
namespace express {
class IStreamMonitor;
}  // namespace express
class StreamMonitorFactory;
namespace express {

// Makes the stream monitor of one publish or subscribe attempt: stream ends and setup failures become
// notifications, restarts, retries (at once or after a back-off of up to 60 s on the monitor's own
// one-slot "RetryDispatcher") or failures. Immutable; any thread may use it.
class ExpressStreamMonitorFactory {
public:
    using RetryCallback = std::function<void(const RetryOptions&)>;
    using RestartCallback = std::function<void()>;
    using FailureCallback = std::function<void(const tavrin::common::RequestStatus&)>;
    using SetupFailedCallback = std::function<void(const tavrin::common::RequestStatus&,
                                                   const std::shared_ptr<tavrin::common::OptionalAction>&)>;
    using StreamEndedCallback = std::function<void(const tavrin::kovra::StreamEndedReason&, const std::string&,
                                                   const std::shared_ptr<tavrin::common::OptionalAction>&)>;

    static constexpr std::chrono::milliseconds kDefaultMaximumDelay{60000};
    static constexpr size_t kRetryDispatcherCapacity = 1;
    static constexpr const char* kRetryDispatcherName = "RetryDispatcher";

    ExpressStreamMonitorFactory(std::shared_ptr<const StreamMonitorFactory> streamMonitorFactory,
                                std::shared_ptr<threading::IDispatcherFactory> dispatcherFactory,
                                std::shared_ptr<network::ITimerFactory> timerFactory,
                                std::shared_ptr<const network::BackoffDelayCalculator> backoffDelayCalculator);

    // The callbacks may be called on the reporting thread, the "RetryDispatcher" thread or any thread on
    // which the application performs or releases an offered action. A delayed retry or restart that the
    // one-slot dispatcher refuses is reported through failureCallback. monitorOptions are not consulted.
    std::shared_ptr<api::express::IStreamMonitor> CreateExpressStreamMonitor(
        uint64_t retryAttempt, const RetryCallback& retryCallback, const RestartCallback& restartCallback,
        const FailureCallback& failureCallback, std::chrono::milliseconds baseRetryDelay,
        const boost::optional<SetupFailedCallback>& setupFailedCallback,
        const boost::optional<StreamEndedCallback>& streamEndedCallback,
        const boost::optional<std::shared_ptr<const tavrin::express::MonitorOptions>>& monitorOptions,
        bool retryOnUnauthorized) const;

private:
    const std::shared_ptr<const StreamMonitorFactory> streamMonitorFactory_;
    const std::shared_ptr<threading::IDispatcherFactory> dispatcherFactory_;
    const std::shared_ptr<network::ITimerFactory> timerFactory_;
    const std::shared_ptr<const network::BackoffDelayCalculator> backoffDelayCalculator_;
};

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
