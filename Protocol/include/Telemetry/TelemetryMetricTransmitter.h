#pragma once

#include "Protocol/Telemetry/ITelemetryProducer.h"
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

// Hands metric samples, described by environment, client and version, to the metric producer.
class TelemetryMetricTransmitter {
public:
    TelemetryMetricTransmitter(std::shared_ptr<ITelemetryProducer> metricProducer, std::string environmentName,
                               std::string clientDescription, std::string version,
                               std::shared_ptr<TelemetryMetricObserver> metricObserver,
                               std::shared_ptr<const environment::ITimeProvider> timeProvider)
        : metricProducer_(std::move(metricProducer)),
          environmentName_(std::move(environmentName)),
          clientDescription_(std::move(clientDescription)),
          version_(std::move(version)),
          metricObserver_(std::move(metricObserver)),
          timeProvider_(std::move(timeProvider)) {}

    const std::shared_ptr<ITelemetryProducer>& GetMetricProducer() const { return metricProducer_; }
    const std::string& GetClientDescription() const { return clientDescription_; }

private:
    const std::shared_ptr<ITelemetryProducer> metricProducer_;
    const std::string environmentName_;
    const std::string clientDescription_;
    const std::string version_;
    const std::shared_ptr<TelemetryMetricObserver> metricObserver_;
    const std::shared_ptr<const environment::ITimeProvider> timeProvider_;
};

}  // namespace telemetry
}  // namespace protocol
}  // namespace tavrin
