#pragma once

#include "Sdk/Common/OptionalAction.h"
#include "Sdk/Common/RequestStatus.h"
#include "Sdk/Express/MonitorOptions.h"
#include "Sdk/Facade/TavrinMonitorCallbacks.h"
#include "Sdk/Facade/TavrinMonitorOptions.h"
#include "Sdk/Kovra/StreamEndedReason.h"

#include <functional>
#include <memory>
#include <string>

namespace tavrin {
namespace facade {

// What withMonitor hands the core builders: the application's functions behind the core's callbacks (empty
// for an empty function) and the core options behind the public ones. `where` names the method in the log
// of a conversion that failed, which skips that report; it must outlive the callback (a literal).
class FacadeMonitorCallbacks {
public:
    using SetupFailed =
        std::function<void(const common::RequestStatus&, const std::shared_ptr<common::OptionalAction>&)>;
    using StreamEnded = std::function<void(const tavrin::kovra::StreamEndedReason&, const std::string&,
                                           const std::shared_ptr<common::OptionalAction>&)>;

    FacadeMonitorCallbacks() = delete;

    static SetupFailed SetupFailedOf(const char* where, const TavrinMonitorSetupFailedCallback& callback);
    static StreamEnded StreamEndedOf(const char* where, const TavrinMonitorStreamEndedCallback& callback);
    // Null for absent options, or options of another class than the interface's own.
    static std::shared_ptr<const express::MonitorOptions> OptionsOf(
        const std::shared_ptr<TavrinMonitorOptions>& monitorOptions);
};

}  // namespace facade
}  // namespace tavrin
