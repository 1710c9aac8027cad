#pragma once

#include "Api/Express/StreamMonitorMetric.h"
#include "Sdk/Common/RequestStatus.h"
#include "Sdk/Kovra/StreamEndedReason.h"

#include <boost/variant.hpp>

#include <string>
#include <utility>

namespace tavrin {
namespace sdk {
namespace api {
namespace express {

// Receives the reports of one publication or subscription about its stream.
class IStreamMonitor {
public:
    // Why the stream ended with the reason's text, or how setting it up answered.
    using MetricValue =
        boost::variant<std::pair<tavrin::kovra::StreamEndedReason, std::string>, tavrin::common::RequestStatus>;

    virtual ~IStreamMonitor() = default;

    virtual void Report(const StreamMonitorMetric& metric, const MetricValue& value) = 0;

    // "{Reason=[capacity], Description=[...]}" or the status text; throws TavrinException for a reason or
    // status outside its table.
    static std::string ToString(const MetricValue& value);
};

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
