#pragma once

#include "Sdk/Express/MonitorOptions.h"

#include <chrono>
#include <cstdint>
#include <memory>

namespace tavrin {
namespace express {

// Collects monitor options; stays usable after a build.
class MonitorOptionsBuilder {
public:
    virtual ~MonitorOptionsBuilder() = default;

    virtual MonitorOptionsBuilder& WithMonitorFrameRate(bool monitorFrameRate) = 0;
    // Rounded to the nearest whole number of hertz, within 0 and 2^64 - 1.
    virtual MonitorOptionsBuilder& WithFrameRateThreshold(double frameRateThreshold) = 0;
    virtual MonitorOptionsBuilder& WithMonitoringInterval(const std::chrono::milliseconds& monitoringInterval) = 0;
    virtual MonitorOptionsBuilder& WithConditionCountForNotificationThreshold(uint64_t count) = 0;
    virtual std::shared_ptr<const MonitorOptions> BuildMonitorOptions() = 0;
};

}  // namespace express
}  // namespace tavrin
