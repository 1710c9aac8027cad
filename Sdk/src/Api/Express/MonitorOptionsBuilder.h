#pragma once

#include "Sdk/Express/MonitorOptionsBuilder.h"

#include <chrono>
#include <cstdint>
#include <memory>

namespace tavrin {
namespace sdk {
namespace api {
namespace express {

// Starts from the defaults: frame rate watched, 2 Hz, every 4000 ms, notified after 3 conditions.
class MonitorOptionsBuilder final : public tavrin::express::MonitorOptionsBuilder {
public:
    static constexpr bool kDefaultMonitorFrameRate = true;
    static constexpr uint64_t kDefaultFrameRateThreshold = 2;
    static constexpr std::chrono::milliseconds kDefaultMonitoringInterval{4000};
    static constexpr uint64_t kDefaultConditionCountForNotificationThreshold = 3;

    MonitorOptionsBuilder& WithMonitorFrameRate(bool monitorFrameRate) override;
    MonitorOptionsBuilder& WithFrameRateThreshold(double frameRateThreshold) override;
    MonitorOptionsBuilder& WithMonitoringInterval(const std::chrono::milliseconds& monitoringInterval) override;
    MonitorOptionsBuilder& WithConditionCountForNotificationThreshold(uint64_t count) override;
    // A copy of the current values; the builder stays usable.
    std::shared_ptr<const tavrin::express::MonitorOptions> BuildMonitorOptions() override;

private:
    bool monitorFrameRate_ = kDefaultMonitorFrameRate;
    uint64_t frameRateThreshold_ = kDefaultFrameRateThreshold;
    std::chrono::milliseconds monitoringInterval_ = kDefaultMonitoringInterval;
    uint64_t conditionCountForNotificationThreshold_ = kDefaultConditionCountForNotificationThreshold;
};

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
