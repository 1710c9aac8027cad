#pragma once

#include "Protocol/Telemetry/ITelemetryMetricTransmitter.h"
#include "Protocol/Telemetry/ITelemetryProducer.h"
#include "Protocol/Telemetry/TelemetryMessages.h"
#include "Protocol/Telemetry/TelemetryMetricObserver.h"

#include <memory>
#include <string>
#include <utility>

namespace tavrin {
namespace environment {
class ITimeProvider;
}  // namespace environment
namespace protocol {
namespace telemetry {

// Stamps every metric with the environment, the client's description and the SDK's version, pushes its
// upload record into the metric producer and publishes it to the local observers of its type.
class TelemetryMetricTransmitter final : public ITelemetryMetricTransmitter {
public:
    TelemetryMetricTransmitter(std::shared_ptr<ITelemetryProducer<::telemetry::MetricData>> metricProducer,
                               std::string environmentName, std::string clientDescription, std::string version,
                               std::shared_ptr<TelemetryMetricObserver> metricObserver,
                               std::shared_ptr<const environment::ITimeProvider> timeProvider)
        : metricProducer_(std::move(metricProducer)),
          environmentName_(std::move(environmentName)),
          clientDescription_(std::move(clientDescription)),
          version_(std::move(version)),
          metricObserver_(std::move(metricObserver)),
          timeProvider_(std::move(timeProvider)) {}

    void Transmit(TelemetryMetricBuilder&& builder) const override;

    const std::shared_ptr<ITelemetryProducer<::telemetry::MetricData>>& GetMetricProducer() const {
        return metricProducer_;
    }
    const std::string& GetClientDescription() const { return clientDescription_; }

private:
    const std::shared_ptr<ITelemetryProducer<::telemetry::MetricData>> metricProducer_;
    const std::string environmentName_;
    const std::string clientDescription_;
    const std::string version_;
    const std::shared_ptr<TelemetryMetricObserver> metricObserver_;
    const std::shared_ptr<const environment::ITimeProvider> timeProvider_;
};

}  // namespace telemetry
}  // namespace protocol
}  // namespace tavrin
