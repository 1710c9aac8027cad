/*
 * Creates monitor filter states behind the shared IMonitorFilterState interface, handing them the
 * wait time of the call and the collaborators the factory holds.
 */
#include "Media/MonitorFilterStateFactory.h"

#include "Media/MonitorFilterStateDeactivateWhenDestructedDecorator.h"

#include "NotifyOnMissingMediaPayloadState.h"
#include "NotifyOnNewMediaPayloadState.h"

namespace tavrin {
namespace media {

std::shared_ptr<IMonitorFilterState> MonitorFilterStateFactory::CreateNotifyOnMissingMediaPayloadState(
    const std::shared_ptr<observable::IObservable<std::chrono::microseconds, std::exception>>& waitTime) const {
    return std::make_shared<NotifyOnMissingMediaPayloadState>(waitTime, timeProvider_, eventHandlerFactory_);
}

// Wraps the missing-payload state, so dropping the last reference to the returned pointer runs
// Deactivate on it. The plain creator above adds no such wrapper.
std::shared_ptr<IMonitorFilterState> MonitorFilterStateFactory::CreateMonitorFilterState(
    const std::shared_ptr<observable::IObservable<std::chrono::microseconds, std::exception>>& waitTime) const {
    return std::make_shared<MonitorFilterStateDeactivateWhenDestructedDecorator>(
        CreateNotifyOnMissingMediaPayloadState(waitTime));
}

std::shared_ptr<IMonitorFilterState> MonitorFilterStateFactory::CreateNotifyOnNewMediaPayloadState() const {
    return std::make_shared<NotifyOnNewMediaPayloadState>(eventHandlerFactory_);
}

}  // namespace media
}  // namespace tavrin
