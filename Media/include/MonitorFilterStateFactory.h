#pragma once

#include "Common/Observable/IObservable.h"

#include <chrono>
#include <exception>
#include <memory>

namespace tavrin {
namespace environment {
class ITimeProvider;
}  // namespace environment
namespace event {
class EventHandlerFactory;
}  // namespace event
namespace media {
class IMonitorFilterState;

// Makes the states of monitor filters, which report newly arriving and missing media payloads.
class MonitorFilterStateFactory final {
public:
    MonitorFilterStateFactory(const std::shared_ptr<event::EventHandlerFactory>& eventHandlerFactory,
                              const std::shared_ptr<environment::ITimeProvider>& timeProvider)
        : eventHandlerFactory_(eventHandlerFactory), timeProvider_(timeProvider) {}

    // Raises its event when no media payload has come for the latest wait time.
    std::shared_ptr<IMonitorFilterState> CreateNotifyOnMissingMediaPayloadState(
        const std::shared_ptr<observable::IObservable<std::chrono::microseconds, std::exception>>& waitTime) const;
    // The missing-payload state, deactivated when its last holder lets it go.
    std::shared_ptr<IMonitorFilterState> CreateMonitorFilterState(
        const std::shared_ptr<observable::IObservable<std::chrono::microseconds, std::exception>>& waitTime) const;
    // Raises its event for every media payload.
    std::shared_ptr<IMonitorFilterState> CreateNotifyOnNewMediaPayloadState() const;

    const std::shared_ptr<event::EventHandlerFactory>& GetEventHandlerFactory() const { return eventHandlerFactory_; }
    const std::shared_ptr<environment::ITimeProvider>& GetTimeProvider() const { return timeProvider_; }

private:
    const std::shared_ptr<event::EventHandlerFactory> eventHandlerFactory_;
    const std::shared_ptr<environment::ITimeProvider> timeProvider_;
};

}  // namespace media
}  // namespace tavrin
