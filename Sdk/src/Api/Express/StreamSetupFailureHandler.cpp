/*
 * Turns each status reported during stream setup into one of three callbacks: retry, failure or
 * not ready. Handle picks the callback and either calls it directly or goes through
 * RetryWithBackoff, which schedules the retry callback on the dispatcher. The attempt number is
 * fixed at construction; what changes between reports is the count of consecutive timeouts and the
 * pending retry.
 */
#include "Api/Express/StreamSetupFailureHandler.h"

#include "Common/Disposable/IDisposable.h"
#include "Common/Network/BackoffDelayCalculator.h"
#include "Common/System/Checks.h"
#include "Common/Threading/IDispatcherWithDelay.h"

#include <utility>

namespace tavrin {
namespace sdk {
namespace api {
namespace express {

StreamSetupFailureHandler::StreamSetupFailureHandler(
    uint64_t retryAttempt, Callback onFailure, Callback onRetry, Callback onNotReady,
    std::chrono::milliseconds initialDelay, std::shared_ptr<threading::IDispatcherWithDelay> dispatcher,
    std::shared_ptr<const network::BackoffDelayCalculator> backoffDelayCalculator)
    : retryAttempt_(retryAttempt),
      onFailure_(std::move(onFailure)),
      onRetry_(std::move(onRetry)),
      onNotReady_(std::move(onNotReady)),
      initialDelay_(initialDelay),
      dispatcher_(std::move(dispatcher)),
      backoffDelayCalculator_(std::move(backoffDelayCalculator)) {}

StreamSetupFailureHandler::~StreamSetupFailureHandler() = default;

void StreamSetupFailureHandler::Handle(const IStreamMonitor::MetricValue& value) {
    // The metric value is a variant, and only a status can be acted on here. Any other content
    // leaves the timeout count and the pending retry untouched.
    const auto* status = boost::get<tavrin::common::RequestStatus>(&value);
    if (status == nullptr) {
        TAVRIN_DEBUG_ASSERT(false, "Expected to receive values of type RequestStatus but got ["
                                       << IStreamMonitor::ToString(value) << "]");
        return;
    }
    using tavrin::common::RequestStatus;
    switch (*status) {
        case RequestStatus::kOk:
            break;
        // Attempt 0 retries within this call, without delay; from attempt 1 on, the same status is
        // a failure.
        case RequestStatus::kUnauthorized:
            (retryAttempt_ == 0 ? onRetry_ : onFailure_)(*status);
            break;
        case RequestStatus::kRateLimited:
        case RequestStatus::kCapacity:
            RetryWithBackoff(*status);
            break;
        case RequestStatus::kTimeout:
            // Only the first of consecutive timeouts is retried.
            if (consecutiveTimeouts_.fetch_add(1, std::memory_order_acq_rel) == 0) {
                RetryWithBackoff(*status);
            } else {
                onFailure_(*status);
            }
            // Leaves before the reset at the end, which would otherwise make every timeout look
            // like the first. Two timeouts in a row give a retry and then a failure; with a rate
            // limit between them, both are retried.
            return;
        case RequestStatus::kNotReady:
            onNotReady_(*status);
            break;
        default:
            onFailure_(*status);
            break;
    }
    consecutiveTimeouts_.store(0, std::memory_order_release);
}

void StreamSetupFailureHandler::RetryWithBackoff(const tavrin::common::RequestStatus& status) {
    const auto delay = backoffDelayCalculator_->CalculateDelay(retryAttempt_, initialDelay_);
    // The task owns copies of the callback and the status and doesn't refer to the handler, so
    // running it needs nothing from this object.
    std::shared_ptr<disposable::IDisposable> retry = dispatcher_->DispatchInCancelable(
        delay, [onRetry = onRetry_, status] { onRetry(status); },
        "void tavrin::sdk::api::express::StreamSetupFailureHandler::RetryWithBackoff(const "
        "tavrin::common::RequestStatus &)");
    {
        // The lock covers only the swap, after which the local variable holds the retry that was
        // pending before, or null if there was none.
        std::lock_guard<std::mutex> lock(pendingRetryMutex_);
        pendingRetry_.swap(retry);
    }
    // Cancelled outside the mutex: a retry that is running right now may itself report again.
    retry.reset();
}

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
