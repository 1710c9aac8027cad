#pragma once

#include <cstdint>
#include "Sdk/Facade/TavrinDate.h"
#include "Sdk/Facade/TavrinMonitorOptions.h"

#include <memory>

namespace tavrin {
namespace facade {

// Configures a stream monitor. Every setter returns this builder.
class TavrinMonitorOptionsBuilder {
public:
    virtual ~TavrinMonitorOptionsBuilder() = default;

    virtual std::shared_ptr<TavrinMonitorOptionsBuilder> withMonitorFrameRate(bool monitorFrameRate) = 0;
    // Rounded to a whole number of frames per second by the core.
    virtual std::shared_ptr<TavrinMonitorOptionsBuilder> withFrameRateThreshold(double frameRateThreshold) = 0;
    // Seconds, truncated toward zero to whole milliseconds.
    virtual std::shared_ptr<TavrinMonitorOptionsBuilder> withMonitoringInterval(
        TavrinTimeInterval monitoringInterval) = 0;
    virtual std::shared_ptr<TavrinMonitorOptionsBuilder> withConditionCountForNotificationThreshold(
        uint64_t conditionCount) = 0;
    virtual std::shared_ptr<TavrinMonitorOptions> buildMonitorOptions() = 0;
};

}  // namespace facade
}  // namespace tavrin
