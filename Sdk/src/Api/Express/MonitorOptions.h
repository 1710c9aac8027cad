/*
 * Carries the monitor settings from the options builder to the code that reads them, behind the
 * public SDK type of the same name. The fields are public but const, so one instance can be shared
 * between threads without a lock.
 */
#pragma once

#include "Sdk/Express/MonitorOptions.h"

#include "Common/System/IPrintable.h"

#include <chrono>
#include <cstdint>
#include <ostream>

namespace tavrin {
namespace sdk {
namespace api {
namespace express {

// The application's monitor options; immutable once built.
class MonitorOptions final : public tavrin::express::MonitorOptions, public system::IPrintable {
public:
    // Stores the values as given, without a range check; rounding and clamping of the threshold
    // happen in the builder.
    MonitorOptions(bool monitorFrameRate, uint64_t frameRateThreshold, std::chrono::milliseconds monitoringInterval,
                   uint64_t conditionCountForNotificationThreshold)
        : MonitorFrameRate(monitorFrameRate),
          FrameRateThreshold(frameRateThreshold),
          MonitoringInterval(monitoringInterval),
          ConditionCountForNotificationThreshold(conditionCountForNotificationThreshold) {}

    void Print(std::ostream* stream) const override;

    const bool MonitorFrameRate;
    // Hertz.
    const uint64_t FrameRateThreshold;
    const std::chrono::milliseconds MonitoringInterval;
    const uint64_t ConditionCountForNotificationThreshold;
};

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
