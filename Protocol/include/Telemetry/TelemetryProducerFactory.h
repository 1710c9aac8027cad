#pragma once

#include "Protocol/Telemetry/ITelemetryHttpSessionFactory.h"
#include "Protocol/Telemetry/ITelemetryProducer.h"
#include "Protocol/Telemetry/TelemetryLogDataProtobufLink.h"
#include "Protocol/Telemetry/TelemetryLogEventHandler.h"
#include "Protocol/Telemetry/TelemetryMetricDataEventHandler.h"
#include "Protocol/Telemetry/TelemetryMetricDataProtobufLink.h"
#include "Protocol/Telemetry/TelemetryProducer.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <utility>

namespace tavrin {
namespace environment {
class ITimeProvider;
}  // namespace environment
namespace threading {
class ProducerConsumerThreadFactory;
}  // namespace threading
namespace protocol {
namespace telemetry {

// Makes the log and the metric producer, each idle until started.
class TelemetryProducerFactory {
public:
    static constexpr const char* kLogsThreadName = "TelemetryLogsProducerThread";
    static constexpr const char* kMetricsThreadName = "TelemetryMetricsProducerThread";

    TelemetryProducerFactory(std::chrono::milliseconds transmissionInterval,
                             std::shared_ptr<threading::ProducerConsumerThreadFactory> threadFactory,
                             std::shared_ptr<const TelemetryLogDataProtobufLink> logDataLink,
                             std::shared_ptr<const TelemetryLogEventHandler> logEventHandler,
                             std::shared_ptr<const TelemetryMetricDataProtobufLink> metricDataLink,
                             std::shared_ptr<const TelemetryMetricDataEventHandler> metricDataEventHandler,
                             std::shared_ptr<const environment::ITimeProvider> timeProvider)
        : transmissionInterval_(transmissionInterval),
          threadFactory_(std::move(threadFactory)),
          logDataLink_(std::move(logDataLink)),
          logEventHandler_(std::move(logEventHandler)),
          metricDataLink_(std::move(metricDataLink)),
          metricDataEventHandler_(std::move(metricDataEventHandler)),
          timeProvider_(std::move(timeProvider)) {}

    std::shared_ptr<ITelemetryProducer> CreateTelemetryLogDataProducer(
        const std::shared_ptr<const ITelemetryHttpSessionFactory>& sessionFactory, uint64_t queueCapacity,
        uint64_t batchSize) const {
        return std::make_shared<TelemetryProducer>(kLogsThreadName, transmissionInterval_, sessionFactory,
                                                   queueCapacity, batchSize);
    }
    std::shared_ptr<ITelemetryProducer> CreateTelemetryMetricDataProducer(
        const std::shared_ptr<const ITelemetryHttpSessionFactory>& sessionFactory, uint64_t queueCapacity,
        uint64_t batchSize) const {
        return std::make_shared<TelemetryProducer>(kMetricsThreadName, transmissionInterval_, sessionFactory,
                                                   queueCapacity, batchSize);
    }

private:
    const std::chrono::milliseconds transmissionInterval_;
    const std::shared_ptr<threading::ProducerConsumerThreadFactory> threadFactory_;
    const std::shared_ptr<const TelemetryLogDataProtobufLink> logDataLink_;
    const std::shared_ptr<const TelemetryLogEventHandler> logEventHandler_;
    const std::shared_ptr<const TelemetryMetricDataProtobufLink> metricDataLink_;
    const std::shared_ptr<const TelemetryMetricDataEventHandler> metricDataEventHandler_;
    const std::shared_ptr<const environment::ITimeProvider> timeProvider_;
};

}  // namespace telemetry
}  // namespace protocol
}  // namespace tavrin
