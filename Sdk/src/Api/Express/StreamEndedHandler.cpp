/*
 * Routes the reason a stream ended to one of three callbacks. They run on the reporting thread,
 * except after a capacity shortage, when the retry callback goes to the dispatcher with a delay.
 * The handle of that delayed call sits in pendingRetry_, which a later capacity report swaps out
 * under pendingRetryMutex_. Retry attempt and initial delay are fixed at construction, so a
 * handler computes each back-off from the same two inputs.
 */
#include "Api/Express/StreamEndedHandler.h"

#include "Common/Disposable/IDisposable.h"
#include "Common/Network/BackoffDelayCalculator.h"
#include "Common/System/Checks.h"
#include "Common/Threading/IDispatcherWithDelay.h"

#include <utility>

namespace tavrin {
namespace sdk {
namespace api {
namespace express {

StreamEndedHandler::StreamEndedHandler(uint64_t retryAttempt, Callback onEnded, Callback onRetry,
                                       Callback onOtherReason, std::chrono::milliseconds initialDelay,
                                       std::shared_ptr<threading::IDispatcherWithDelay> dispatcher,
                                       std::shared_ptr<const network::BackoffDelayCalculator> backoffDelayCalculator)
    : retryAttempt_(retryAttempt),
      onEnded_(std::move(onEnded)),
      onRetry_(std::move(onRetry)),
      onOtherReason_(std::move(onOtherReason)),
      initialDelay_(initialDelay),
      dispatcher_(std::move(dispatcher)),
      backoffDelayCalculator_(std::move(backoffDelayCalculator)) {}

StreamEndedHandler::~StreamEndedHandler() = default;

void StreamEndedHandler::Handle(const IStreamMonitor::MetricValue& value) {
    // The pointer form of boost::get returns null for another type instead of throwing, so an
    // unexpected value ends here without reaching a callback.
    const auto* ended = boost::get<std::pair<tavrin::kovra::StreamEndedReason, std::string>>(&value);
    if (ended == nullptr) {
        TAVRIN_DEBUG_ASSERT(false, "Expected to receive values of type StreamEndedReason/Description but got ["
                                       << IStreamMonitor::ToString(value) << "]");
        return;
    }
    const auto& [reason, description] = *ended;
    switch (reason) {
        case tavrin::kovra::StreamEndedReason::Ended:
        case tavrin::kovra::StreamEndedReason::Censored:
            onEnded_(reason, description);
            return;
        case tavrin::kovra::StreamEndedReason::Failed:
        case tavrin::kovra::StreamEndedReason::Maintenance:
        case tavrin::kovra::StreamEndedReason::Overload:
            onRetry_(reason, description);
            return;
        case tavrin::kovra::StreamEndedReason::Capacity: {
            const auto delay = backoffDelayCalculator_->CalculateDelay(retryAttempt_, initialDelay_);
            // The delayed call gets copies of the callback, reason and description, since value
            // may be gone when it runs, and it does not capture the handler. The init captures are
            // needed because C++17 lambdas cannot capture structured bindings by name.
            std::shared_ptr<disposable::IDisposable> retry = dispatcher_->DispatchInCancelable(
                delay,
                [onRetry = onRetry_, reason = reason, description = description] { onRetry(reason, description); },
                "virtual void tavrin::sdk::api::express::StreamEndedHandler::Handle(const IStreamMonitor::MetricValue "
                "&)");
            {
                std::lock_guard<std::mutex> lock(pendingRetryMutex_);
                // After the swap, retry holds the earlier handle, or null on the first capacity
                // report.
                pendingRetry_.swap(retry);
            }
            // The replaced retry is cancelled here, outside the mutex: a retry that is running right now
            // may itself report again.
            retry.reset();
            return;
        }
        default:
            onOtherReason_(reason, description);
            return;
    }
}

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
