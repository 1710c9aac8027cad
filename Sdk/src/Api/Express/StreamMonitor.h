#pragma once

#include "Api/Express/IStreamMonitor.h"
#include "Api/Express/IStreamMonitorMetricHandler.h"

#include <memory>
#include <unordered_map>

namespace tavrin {
namespace sdk {
namespace api {
namespace express {

// Hands each report to the handler of its kind, on the reporting thread. The handlers are fixed at
// construction, so reports may come from any thread.
class StreamMonitor final : public IStreamMonitor {
public:
    using Handlers = std::unordered_map<StreamMonitorMetric, std::shared_ptr<IStreamMonitorMetricHandler>>;

    explicit StreamMonitor(Handlers handlers);

    // A report without a handler is dropped with a debug assertion.
    void Report(const StreamMonitorMetric& metric, const MetricValue& value) override;

private:
    const Handlers handlers_;
};

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
