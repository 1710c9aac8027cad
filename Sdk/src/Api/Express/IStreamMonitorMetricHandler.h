#pragma once

#include "Api/Express/IStreamMonitor.h"

namespace tavrin {
namespace sdk {
namespace api {
namespace express {

// Decides what one kind of stream report leads to.
class IStreamMonitorMetricHandler {
public:
    virtual ~IStreamMonitorMetricHandler() = default;

    virtual void Handle(const IStreamMonitor::MetricValue& value) = 0;
};

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
