/*
 * Builds telemetry event notifiers for a whole session or for one stream of a session. Ids arrive
 * either as plain strings or as observables that can deliver them later. Plain ids are first
 * wrapped into observables by Just, so Create, where the four public overloads meet, has a single
 * form of input to pass on. The collaborators taken by the constructor are shared with the
 * notifiers built here.
 */
#include "Protocol/Telemetry/TelemetryEventNotifierFactory.h"

#include "Protocol/Telemetry/TelemetryEventNotifier.h"

#include "Common/Observable/ObservableFactory.h"

#include <utility>

namespace tavrin {
namespace protocol {
namespace telemetry {

TelemetryEventNotifierFactory::TelemetryEventNotifierFactory(
    std::shared_ptr<const TelemetryStrategyFactory> strategyFactory,
    std::shared_ptr<const environment::ITimeProvider> timeProvider,
    std::shared_ptr<observable::ObservableFactory> observableFactory,
    std::shared_ptr<const environment::RunTimeInformationProvider> runTimeInformation,
    std::shared_ptr<const ITelemetryMetricTransmitter> metricTransmitter, std::shared_ptr<logging::Logger> logger)
    : strategyFactory_(std::move(strategyFactory)),
      timeProvider_(std::move(timeProvider)),
      observableFactory_(std::move(observableFactory)),
      runTimeInformation_(std::move(runTimeInformation)),
      metricTransmitter_(std::move(metricTransmitter)),
      logger_(std::move(logger)) {}

std::shared_ptr<ITelemetryEventNotifier> TelemetryEventNotifierFactory::CreateSessionEventNotifier(
    const std::string& sessionId) const {
    // The null second argument stands for "no stream"; a session notifier differs from a stream
    // notifier here in nothing else.
    return Create(Just(sessionId), nullptr);
}

std::shared_ptr<ITelemetryEventNotifier> TelemetryEventNotifierFactory::CreateStreamEventNotifier(
    const std::string& sessionId, const std::string& streamId) const {
    return Create(Just(sessionId), Just(streamId));
}

std::shared_ptr<ITelemetryEventNotifier> TelemetryEventNotifierFactory::CreateSessionEventNotifier(
    const std::shared_ptr<IdObservable>& sessionIds) const {
    return Create(sessionIds, nullptr);
}

std::shared_ptr<ITelemetryEventNotifier> TelemetryEventNotifierFactory::CreateStreamEventNotifier(
    const std::string& sessionId, const std::shared_ptr<IdObservable>& streamIds) const {
    return Create(Just(sessionId), streamIds);
}

std::shared_ptr<TelemetryEventNotifierFactory::IdObservable> TelemetryEventNotifierFactory::Just(
    const std::string& id) const {
    // The callback captures its own copy of the id, because it can run after the caller's string
    // is gone. For the id "a" its subscriber gets OnNext("a") and then OnCompleted(), in one go.
    return observableFactory_->CreateObservable<std::string, std::exception>(
        [id](const std::shared_ptr<observable::ISubscriber<std::string, std::exception>>& subscriber)
            -> std::unique_ptr<disposable::IDisposable> {
            subscriber->OnNext(id);
            subscriber->OnCompleted();
            // Completion has been signalled by now, so there is nothing left to cancel and no
            // disposable to hand out.
            return nullptr;
        });
}

std::shared_ptr<ITelemetryEventNotifier> TelemetryEventNotifierFactory::Create(
    std::shared_ptr<IdObservable> sessionIds, std::shared_ptr<IdObservable> streamIds) const {
    return TelemetryEventNotifier::CreateTelemetryEventNotifier(strategyFactory_, metricTransmitter_, timeProvider_,
                                                                runTimeInformation_, logger_, std::move(sessionIds),
                                                                std::move(streamIds));
}

}  // namespace telemetry
}  // namespace protocol
}  // namespace tavrin
