/*
 * Writes the options as one bracketed text, with the flag as 1 or 0, such as
 * "MonitorOptions[MonitorFrameRate=1, FrameRateThreshold=2Hz, MonitoringInterval=4000ms,
 * ConditionCountForNotificationThreshold=3]".
 */
#include "Api/Express/MonitorOptions.h"

namespace tavrin {
namespace sdk {
namespace api {
namespace express {

void MonitorOptions::Print(std::ostream* stream) const {
    *stream << "MonitorOptions[MonitorFrameRate=" << (MonitorFrameRate ? "1" : "0")
            << ", FrameRateThreshold=" << FrameRateThreshold << "Hz"
            << ", MonitoringInterval=" << MonitoringInterval.count() << "ms"
            << ", ConditionCountForNotificationThreshold=" << ConditionCountForNotificationThreshold << "]";
}

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
