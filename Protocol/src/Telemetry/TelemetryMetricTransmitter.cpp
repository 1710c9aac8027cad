#include "Protocol/Telemetry/TelemetryMetricTransmitter.h"

#include "Protocol/Telemetry/TelemetryMetric.h"
#include "Protocol/Telemetry/TelemetryMetricConverter.h"

#include "telemetry.pb.h"

namespace tavrin {
namespace protocol {
namespace telemetry {

void TelemetryMetricTransmitter::Transmit(TelemetryMetricBuilder&& builder) const {
    builder.environment = environmentName_;
    builder.source = clientDescription_;
    builder.version = version_;
    const TelemetryMetric metric(std::move(builder));
    // Types observed only locally make no record.
    if (auto record = TelemetryMetricConverter::TryConvertToProtobufMetricData(metric, timeProvider_)) {
        metricProducer_->PushMessage(std::move(*record));
    }
    metricObserver_->Publish(metric);
}

}  // namespace telemetry
}  // namespace protocol
}  // namespace tavrin
