/*
 * Builds telemetry notifiers for a session, or for one stream of a session, from collaborators
 * that are handed in once and shared by pointer. The caller picks an overload by how an id is
 * available: as a string when it is known, or as an observable when it will arrive later.
 * Internally both ids travel as observables: Just gives a known string that form, and Create takes
 * the session and the stream observable together. The factory's own members do not change after
 * construction.
 */
#pragma once

#include "Protocol/Telemetry/ITelemetryEventNotifier.h"
#include "Protocol/Telemetry/ITelemetryMetricTransmitter.h"
#include "Protocol/Telemetry/TelemetryStrategyFactory.h"

#include "Common/Observable/IObservable.h"

#include <exception>
#include <memory>
#include <string>

namespace tavrin {
namespace environment {
class ITimeProvider;
class RunTimeInformationProvider;
}  // namespace environment
namespace logging {
class Logger;
}  // namespace logging
namespace observable {
class ObservableFactory;
}  // namespace observable
namespace protocol {
namespace telemetry {

// Makes the context's session and stream notifiers over its strategies and its metric transmitter.
class TelemetryEventNotifierFactory {
public:
    using IdObservable = observable::IObservable<std::string, std::exception>;

    TelemetryEventNotifierFactory(std::shared_ptr<const TelemetryStrategyFactory> strategyFactory,
                                  std::shared_ptr<const environment::ITimeProvider> timeProvider,
                                  std::shared_ptr<observable::ObservableFactory> observableFactory,
                                  std::shared_ptr<const environment::RunTimeInformationProvider> runTimeInformation,
                                  std::shared_ptr<const ITelemetryMetricTransmitter> metricTransmitter,
                                  std::shared_ptr<logging::Logger> logger);

    // Ready at once: the ids are known.
    std::shared_ptr<ITelemetryEventNotifier> CreateSessionEventNotifier(const std::string& sessionId) const;
    // Both parameters are strings, so swapped arguments still compile; the session id goes first.
    std::shared_ptr<ITelemetryEventNotifier> CreateStreamEventNotifier(const std::string& sessionId,
                                                                       const std::string& streamId) const;
    // Metrics wait for the first id the observable delivers.
    std::shared_ptr<ITelemetryEventNotifier> CreateSessionEventNotifier(
        const std::shared_ptr<IdObservable>& sessionIds) const;
    // Only the stream id may be pending here; the session id has to be known before the call.
    std::shared_ptr<ITelemetryEventNotifier> CreateStreamEventNotifier(
        const std::string& sessionId, const std::shared_ptr<IdObservable>& streamIds) const;

    // The reference points into this factory; copy the pointer to keep the transmitter beyond the
    // factory's lifetime.
    const std::shared_ptr<const ITelemetryMetricTransmitter>& GetMetricTransmitter() const {
        return metricTransmitter_;
    }

private:
    std::shared_ptr<IdObservable> Just(const std::string& id) const;
    std::shared_ptr<ITelemetryEventNotifier> Create(std::shared_ptr<IdObservable> sessionIds,
                                                    std::shared_ptr<IdObservable> streamIds) const;

    // Const pointers, set once in the constructor, which also rule out assigning one factory to
    // another.
    const std::shared_ptr<const TelemetryStrategyFactory> strategyFactory_;
    const std::shared_ptr<const environment::ITimeProvider> timeProvider_;
    const std::shared_ptr<observable::ObservableFactory> observableFactory_;
    const std::shared_ptr<const environment::RunTimeInformationProvider> runTimeInformation_;
    const std::shared_ptr<const ITelemetryMetricTransmitter> metricTransmitter_;
    const std::shared_ptr<logging::Logger> logger_;
};

}  // namespace telemetry
}  // namespace protocol
}  // namespace tavrin
