#pragma once

#include "Protocol/Telemetry/TelemetryMetricTransmitter.h"
#include "Protocol/Telemetry/TelemetryStrategyFactory.h"

#include <memory>
#include <utility>

namespace tavrin {
namespace environment {
class ITimeProvider;
class RunTimeInformationProvider;
}  // namespace environment
namespace logging {
class Logger;
}  // namespace logging
namespace observable {
class ObservableFactory;
}  // namespace observable
namespace protocol {
namespace telemetry {

// Makes the session's event notifiers over the strategies and the metric transmitter.
class TelemetryEventNotifierFactory {
public:
    TelemetryEventNotifierFactory(std::shared_ptr<const TelemetryStrategyFactory> strategyFactory,
                                  std::shared_ptr<const environment::ITimeProvider> timeProvider,
                                  std::shared_ptr<observable::ObservableFactory> observableFactory,
                                  std::shared_ptr<const environment::RunTimeInformationProvider> runTimeInformation,
                                  std::shared_ptr<TelemetryMetricTransmitter> metricTransmitter,
                                  std::shared_ptr<logging::Logger> logger)
        : strategyFactory_(std::move(strategyFactory)),
          timeProvider_(std::move(timeProvider)),
          observableFactory_(std::move(observableFactory)),
          runTimeInformation_(std::move(runTimeInformation)),
          metricTransmitter_(std::move(metricTransmitter)),
          logger_(std::move(logger)) {}

    const std::shared_ptr<TelemetryMetricTransmitter>& GetMetricTransmitter() const { return metricTransmitter_; }

private:
    const std::shared_ptr<const TelemetryStrategyFactory> strategyFactory_;
    const std::shared_ptr<const environment::ITimeProvider> timeProvider_;
    const std::shared_ptr<observable::ObservableFactory> observableFactory_;
    const std::shared_ptr<const environment::RunTimeInformationProvider> runTimeInformation_;
    const std::shared_ptr<TelemetryMetricTransmitter> metricTransmitter_;
    const std::shared_ptr<logging::Logger> logger_;
};

}  // namespace telemetry
}  // namespace protocol
}  // namespace tavrin
