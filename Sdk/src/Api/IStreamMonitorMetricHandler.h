#pragma once

#include "Api/IStreamMonitor.h"

namespace tavrin {
namespace sdk {
namespace api {

// Decides what one kind of stream report leads to.
class IStreamMonitorMetricHandler {
public:
    virtual ~IStreamMonitorMetricHandler() = default;

    virtual void Handle(const IStreamMonitor::MetricValue& value) = 0;
};

}  // namespace api
}  // namespace sdk
}  // namespace tavrin
