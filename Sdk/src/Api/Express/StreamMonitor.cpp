/*
 * Passes each report to the handler registered for its metric, and renders metrics and values as
 * text for the assertion messages. handlers_ does not change after construction, which is why
 * Report can search it without a lock.
 */
#include "Api/Express/StreamMonitor.h"

#include "Api/Kovra/StreamEndedReasonHelper.h"
#include "Sdk/Api/Common/RequestStatusHelper.h"

#include "Common/System/Checks.h"

#include <sstream>

namespace tavrin {
namespace sdk {
namespace api {
namespace express {

std::ostream& operator<<(std::ostream& stream, const StreamMonitorMetric& metric) {
    switch (metric) {
        case StreamMonitorMetric::StreamEnded:
            return stream << "StreamEnded";
        case StreamMonitorMetric::StreamSetupFailed:
            return stream << "StreamSetupFailed";
    }
    // Reached only by values outside the cases above. Leaving out a default label lets compilers
    // warn when a new enumerator has no case.
    return stream << "[Unknown tavrin::sdk::api::express::StreamMonitorMetric=" << static_cast<int32_t>(metric) << "]";
}

std::string IStreamMonitor::ToString(const MetricValue& value) {
    if (const auto* ended = boost::get<std::pair<tavrin::kovra::StreamEndedReason, std::string>>(&value)) {
        return "{Reason=[" + api::kovra::StreamEndedReasonHelper::FromStreamEndedReasonToString(ended->first) +
               "], Description=[" + ended->second + "]}";
    }
    // The reference form of boost::get throws boost::bad_get on a type mismatch, so a further type
    // in MetricValue would need its own branch above.
    return api::common::RequestStatusHelper::ToString(boost::get<tavrin::common::RequestStatus>(value));
}

StreamMonitor::StreamMonitor(Handlers handlers) : handlers_(std::move(handlers)) {}

void StreamMonitor::Report(const StreamMonitorMetric& metric, const MetricValue& value) {
    const auto found = handlers_.find(metric);
    if (found == handlers_.end()) {
        TAVRIN_DEBUG_ASSERT(false, "Received report for metric [" << metric << "] with value [" << ToString(value)
                                                                  << "] but have no handler installed");
        return;
    }
    found->second->Handle(value);
}

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
