/*
 * Collects monitor settings through chained calls and copies them into an immutable options
 * object. Each setter overwrites the earlier value and returns the builder, so the last call wins
 * and the order of the setters does not matter. Only the frame rate threshold is adjusted on the
 * way in; the others are stored unchanged.
 */
#include "Api/Express/MonitorOptionsBuilder.h"

#include "Api/Express/MonitorOptions.h"

#include <cmath>
#include <limits>

namespace tavrin {
namespace sdk {
namespace api {
namespace express {

MonitorOptionsBuilder& MonitorOptionsBuilder::WithMonitorFrameRate(bool monitorFrameRate) {
    monitorFrameRate_ = monitorFrameRate;
    return *this;
}

MonitorOptionsBuilder& MonitorOptionsBuilder::WithFrameRateThreshold(double frameRateThreshold) {
    // Halves round away from zero: 2.5 becomes 3, while 0.4 becomes 0.
    const double rounded = std::round(frameRateThreshold);
    // 2^64 itself is the first double the conversion cannot hold; NaN counts as nothing.
    constexpr double kMonitorOptionsTwoTo64 = 18446744073709551616.0;
    // Written as a negation so that NaN, for which every comparison is false, lands here with zero
    // and the negatives. The range checks must precede the cast, which is undefined for a value
    // that uint64_t cannot hold.
    if (!(rounded > 0)) {
        frameRateThreshold_ = 0;
    } else if (rounded >= kMonitorOptionsTwoTo64) {
        frameRateThreshold_ = std::numeric_limits<uint64_t>::max();
    } else {
        frameRateThreshold_ = static_cast<uint64_t>(rounded);
    }
    return *this;
}

MonitorOptionsBuilder& MonitorOptionsBuilder::WithMonitoringInterval(
    const std::chrono::milliseconds& monitoringInterval) {
    monitoringInterval_ = monitoringInterval;
    return *this;
}

MonitorOptionsBuilder& MonitorOptionsBuilder::WithConditionCountForNotificationThreshold(uint64_t count) {
    conditionCountForNotificationThreshold_ = count;
    return *this;
}

std::shared_ptr<const tavrin::express::MonitorOptions> MonitorOptionsBuilder::BuildMonitorOptions() {
    return std::make_shared<const MonitorOptions>(monitorFrameRate_, frameRateThreshold_, monitoringInterval_,
                                                  conditionCountForNotificationThreshold_);
}

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
