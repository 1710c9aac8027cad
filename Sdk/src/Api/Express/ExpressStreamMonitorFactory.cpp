/*
 * Turns the events reported to one stream monitor into calls on the callbacks of its creator.
 * CreateExpressStreamMonitor wraps those callbacks in small actions and gives them to two
 * handlers, one for stream ends and one for setup failures, which choose among them. Delayed work
 * from both handlers goes through one shared retry dispatcher, and work it refuses comes back
 * through failureCallback. Where the decision is left to the application, it receives an optional
 * action, and AskExpressMonitorApplication ensures that a setup retry nobody performs still ends
 * in a failure report.
 */
#include "Api/Express/ExpressStreamMonitorFactory.h"

#include "Api/Express/RefusalReportingDispatcher.h"
#include "Api/Express/StatusRecordingMetricHandler.h"
#include "Api/Express/StreamEndedHandler.h"
#include "Api/Express/StreamMonitor.h"
#include "Api/Express/StreamSetupFailureHandler.h"
#include "Sdk/Api/Common/OptionalAction.h"

#include "Common/Network/BackoffDelayCalculator.h"
#include "Common/Network/ITimerFactory.h"
#include "Common/System/ScopeExit.h"
#include "Common/Threading/IDispatcherFactory.h"
#include "Common/Threading/IDispatcherWithDelay.h"
#include "Common/Threading/ProducerConsumerOverflowPolicy.h"

#include <atomic>
#include <utility>

namespace tavrin {
namespace sdk {
namespace api {
namespace express {

namespace {

using ExpressMonitorStatus = tavrin::common::RequestStatus;

// Offers the retry to the application: performing it retries; dismissing or dropping it reports the
// failure, once, when the last reference to it goes.
void AskExpressMonitorApplication(const ExpressStreamMonitorFactory::SetupFailedCallback& setupFailedCallback,
                                  const ExpressStreamMonitorFactory::RetryCallback& retryCallback,
                                  const ExpressStreamMonitorFactory::FailureCallback& failureCallback,
                                  const RetryOptions& retryOptions, const ExpressMonitorStatus& status) {
    // Shared by the action and the scope exit, which may run on different threads long after this
    // function has returned.
    const auto performed = std::make_shared<std::atomic<bool>>(false);
    // The action's closure owns this object, so its destructor runs when the closure is released.
    // The local reference here also delays the report until setupFailedCallback has returned, even
    // if the application drops the action at once.
    const auto reportUnlessPerformed = std::make_shared<system::ScopeExit>([performed, failureCallback, status] {
        if (!performed->load()) {
            failureCallback(status);
        }
    });
    const auto action =
        std::make_shared<api::common::OptionalAction>([performed, reportUnlessPerformed, retryCallback, retryOptions] {
            // The flag is set only after the retry call returns: if retryCallback throws, it stays
            // false and the failure is still reported when the action goes.
            retryCallback(retryOptions);
            performed->store(true);
        });
    setupFailedCallback(status, action);
}

}  // namespace

ExpressStreamMonitorFactory::ExpressStreamMonitorFactory(
    std::shared_ptr<const StreamMonitorFactory> streamMonitorFactory,
    std::shared_ptr<threading::IDispatcherFactory> dispatcherFactory,
    std::shared_ptr<network::ITimerFactory> timerFactory,
    std::shared_ptr<const network::BackoffDelayCalculator> backoffDelayCalculator)
    : streamMonitorFactory_(std::move(streamMonitorFactory)),
      dispatcherFactory_(std::move(dispatcherFactory)),
      timerFactory_(std::move(timerFactory)),
      backoffDelayCalculator_(std::move(backoffDelayCalculator)) {}

// The actions below capture copies of the callbacks and never the factory, so they stay valid
// after this call returns and after the factory is destroyed.
std::shared_ptr<api::express::IStreamMonitor> ExpressStreamMonitorFactory::CreateExpressStreamMonitor(
    uint64_t retryAttempt, const RetryCallback& retryCallback, const RestartCallback& restartCallback,
    const FailureCallback& failureCallback, std::chrono::milliseconds baseRetryDelay,
    const boost::optional<SetupFailedCallback>& setupFailedCallback,
    const boost::optional<StreamEndedCallback>& streamEndedCallback,
    const boost::optional<std::shared_ptr<const tavrin::express::MonitorOptions>>& /*monitorOptions*/,
    bool retryOnUnauthorized) const {
    using tavrin::kovra::StreamEndedReason;
    using EndedAction = api::express::StreamEndedHandler::Callback;
    using SetupAction = api::express::StreamSetupFailureHandler::Callback;

    // Without a streamEndedCallback the end passes silently: this action neither restarts nor
    // reports a failure.
    const EndedAction notify = [streamEndedCallback](const StreamEndedReason& reason, const std::string& description) {
        if (streamEndedCallback) {
            // An action that is not present: nothing to perform.
            const auto none = std::make_shared<api::common::OptionalAction>([] {});
            none->Dismiss();
            (*streamEndedCallback)(reason, description, none);
        }
    };
    // Restarts without consulting the application; the reason and description are dropped here.
    const EndedAction restart = [restartCallback](const StreamEndedReason&, const std::string&) { restartCallback(); };
    // Leaves the restart to the application. If there is no streamEndedCallback, nobody can
    // perform the action, so no restart follows from here.
    const EndedAction notifyWithRestart = [streamEndedCallback, restartCallback](const StreamEndedReason& reason,
                                                                                 const std::string& description) {
        if (streamEndedCallback) {
            (*streamEndedCallback)(
                reason, description,
                std::make_shared<api::common::OptionalAction>([restartCallback] { restartCallback(); }));
        }
    };
    const SetupAction fail = [failureCallback](const ExpressMonitorStatus& status) { failureCallback(status); };
    const SetupAction retry = [retryAttempt, retryCallback, failureCallback, setupFailedCallback,
                               retryOnUnauthorized](const ExpressMonitorStatus& status) {
        // The next attempt counts one up, and an unauthorized status also stops it from presenting
        // the existing token again. For example, attempt 2 failing with kUnauthorized gives
        // options (3, DoNotUse), while any other status gives (3, UseIfProvided).
        const bool unauthorized = status == ExpressMonitorStatus::kUnauthorized;
        const RetryOptions options(
            retryAttempt + 1, unauthorized ? ExistingStreamTokenUse::DoNotUse : ExistingStreamTokenUse::UseIfProvided);
        // Only an unauthorized status with retryOnUnauthorized false gets past this branch. It
        // then needs the application's consent, or fails directly when there is no callback to ask
        // through.
        if (retryOnUnauthorized || !unauthorized) {
            retryCallback(options);
        } else if (setupFailedCallback) {
            AskExpressMonitorApplication(*setupFailedCallback, retryCallback, failureCallback, options, status);
        } else {
            failureCallback(status);
        }
    };
    // Never retries by itself: the application decides, and without a setupFailedCallback the
    // status goes straight to failureCallback.
    const SetupAction ask = [retryAttempt, retryCallback, failureCallback,
                             setupFailedCallback](const ExpressMonitorStatus& status) {
        if (!setupFailedCallback) {
            failureCallback(status);
            return;
        }
        AskExpressMonitorApplication(*setupFailedCallback, retryCallback, failureCallback,
                                     RetryOptions(retryAttempt + 1, ExistingStreamTokenUse::UseIfProvided), status);
    };

    // Both handlers share this dispatcher, so a setup retry and a restart compete for its single
    // slot. The Fail policy turns overflow into a refusal, which the wrappers below convert into a
    // failure report.
    const std::shared_ptr<threading::IDispatcher> retryDispatcher =
        dispatcherFactory_->CreateProducerConsumerBasedDispatcher(
            kRetryDispatcherCapacity, kRetryDispatcherName, threading::ProducerConsumerOverflowPolicy::Fail, false);
    // Each handler's delayed work reaches the shared one-slot dispatcher through its own refusal report:
    // a refused setup retry fails with the status that asked for it, a refused restart with "capacity",
    // the only reason that restarts after a delay.
    const auto lastSetupStatus = std::make_shared<std::atomic<ExpressMonitorStatus>>(ExpressMonitorStatus::kFailed);
    // The status is loaded at the moment of refusal, not now, so the report carries the latest
    // recorded one. kFailed is reported only if nothing has been recorded yet.
    const auto setupDispatcher = dispatcherFactory_->CreateDispatcherWithDelay(
        std::make_shared<RefusalReportingDispatcher>(
            retryDispatcher, [failureCallback, lastSetupStatus] { failureCallback(lastSetupStatus->load()); }),
        timerFactory_);
    const auto endedDispatcher = dispatcherFactory_->CreateDispatcherWithDelay(
        std::make_shared<RefusalReportingDispatcher>(
            retryDispatcher, [failureCallback] { failureCallback(ExpressMonitorStatus::kCapacity); }),
        timerFactory_);

    api::express::StreamMonitor::Handlers handlers;
    handlers[api::express::StreamMonitorMetric::StreamEnded] = std::make_shared<api::express::StreamEndedHandler>(
        retryAttempt, notify, restart, notifyWithRestart, baseRetryDelay, endedDispatcher, backoffDelayCalculator_);
    // This wrapper and the refusal report of setupDispatcher must share the same lastSetupStatus
    // object; with separate ones a refused retry would report the initial kFailed whatever the
    // real status was.
    handlers[api::express::StreamMonitorMetric::StreamSetupFailed] = std::make_shared<StatusRecordingMetricHandler>(
        std::make_shared<api::express::StreamSetupFailureHandler>(retryAttempt, fail, retry, ask, baseRetryDelay,
                                                                  setupDispatcher, backoffDelayCalculator_),
        lastSetupStatus);
    return std::make_shared<api::express::StreamMonitor>(std::move(handlers));
}

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
