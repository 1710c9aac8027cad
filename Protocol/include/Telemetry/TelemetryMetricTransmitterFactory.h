/*
 * Holds one set of collaborators and texts from construction on and hands out transmitters built
 * from it. Producer, observer and time provider are shared by pointer, so the transmitters of one
 * factory feed the same producer and observer, while each gets its own copy of the three texts.
 */
#pragma once

#include "Protocol/Telemetry/ITelemetryProducer.h"
#include "Protocol/Telemetry/TelemetryMessages.h"
#include "Protocol/Telemetry/TelemetryMetricObserver.h"
#include "Protocol/Telemetry/TelemetryMetricTransmitter.h"

#include "Common/BuildInfo/BuildInfo.h"

#include <memory>
#include <string>
#include <utility>

namespace tavrin {
namespace environment {
// A declaration is enough: a shared pointer can be held, copied and released without the full
// type.
class ITimeProvider;
}  // namespace environment
namespace protocol {
namespace telemetry {

// Makes metric transmitters over the metric producer; keeps the build's version text.
class TelemetryMetricTransmitterFactory {
public:
    // The build information is read only here: its version is copied into a string, so the
    // reference need not outlive the constructor.
    TelemetryMetricTransmitterFactory(std::shared_ptr<ITelemetryProducer<::telemetry::MetricData>> metricProducer,
                                      std::string environmentName, std::string clientDescription,
                                      const buildinfo::BuildInfo& buildInfo,
                                      std::shared_ptr<TelemetryMetricObserver> metricObserver,
                                      std::shared_ptr<const environment::ITimeProvider> timeProvider)
        : metricProducer_(std::move(metricProducer)),
          environmentName_(std::move(environmentName)),
          clientDescription_(std::move(clientDescription)),
          version_(buildInfo.GetVersion()),
          metricObserver_(std::move(metricObserver)),
          timeProvider_(std::move(timeProvider)) {}

    // Makes a new object on each call and leaves the factory unchanged; the transmitter keeps its
    // own references and may outlive the factory.
    std::shared_ptr<TelemetryMetricTransmitter> CreateTelemetryMetricTransmitter() const {
        return std::make_shared<TelemetryMetricTransmitter>(metricProducer_, environmentName_, clientDescription_,
                                                            version_, metricObserver_, timeProvider_);
    }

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
