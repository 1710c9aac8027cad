#include "Protocol/Telemetry/TelemetryMetricTransmitter.h"

#include "Protocol/Telemetry/TelemetryMetric.h"

namespace tavrin {
namespace protocol {
namespace telemetry {

void TelemetryMetricTransmitter::Transmit(TelemetryMetricBuilder&& builder) const {
    builder.environment = environmentName_;
    builder.source = clientDescription_;
    builder.version = version_;
    const TelemetryMetric metric(std::move(builder));
    metricObserver_->Publish(metric);
}

}  // namespace telemetry
}  // namespace protocol
}  // namespace tavrin
