#pragma once

#include "Protocol/Telemetry/ITelemetryEventNotifierRegistry.h"

#include "Common/Observable/IObservable.h"

#include <exception>
#include <memory>
#include <string>

namespace tavrin {
namespace protocol {
namespace telemetry {

// Creates and removes the notifiers of sessions and streams. Creating under an id already registered
// returns the notifier registered there.
class IMutableTelemetryEventNotifierRegistry : public ITelemetryEventNotifierRegistry {
public:
    using IdObservable = observable::IObservable<std::string, std::exception>;

    virtual std::shared_ptr<ITelemetryEventNotifier> CreateSessionTelemetryEventNotifier(
        const std::string& sessionId) = 0;
    // Registered under each id the observable delivers, the previous one given up.
    virtual std::shared_ptr<ITelemetryEventNotifier> CreateSessionTelemetryEventNotifier(
        const std::shared_ptr<IdObservable>& sessionIds) = 0;
    virtual std::shared_ptr<ITelemetryEventNotifier> CreateStreamTelemetryEventNotifier(
        const std::string& sessionId, const std::string& streamId) = 0;
    virtual std::shared_ptr<ITelemetryEventNotifier> CreateStreamTelemetryEventNotifier(
        const std::string& sessionId, const std::shared_ptr<IdObservable>& streamIds) = 0;
    // An unknown id changes nothing.
    virtual void RemoveSessionTelemetryEventNotifier(const std::string& sessionId) = 0;
    virtual void RemoveStreamTelemetryEventNotifier(const std::string& streamId) = 0;
};

}  // namespace telemetry
}  // namespace protocol
}  // namespace tavrin
