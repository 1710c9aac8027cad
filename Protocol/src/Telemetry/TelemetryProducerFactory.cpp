#include "Protocol/Telemetry/TelemetryProducerFactory.h"

#include "Protocol/Telemetry/TelemetryProducer.h"

#include "Common/Threading/ProducerConsumerThreadFactory.h"

#include "telemetry.pb.h"

#include <cstdint>
#include <memory>

namespace tavrin {
namespace protocol {
namespace telemetry {

template <typename ProtobufType, typename ProtobufBatchType>
std::shared_ptr<ITelemetryProducer<ProtobufType>> TelemetryProducerFactory::CreateProducer(
    const char* name, std::shared_ptr<const ITelemetryProtobufLink<ProtobufType, ProtobufBatchType>> link,
    std::shared_ptr<ITelemetryWorkerEventHandler<ProtobufType>> eventHandler,
    const std::shared_ptr<const ITelemetryHttpSessionFactory>& sessionFactory, unsigned long queueCapacity,
    unsigned long maxMessagesAtOnce) const {
    using Producer = TelemetryProducer<ProtobufType, ProtobufBatchType>;
    auto worker = std::make_shared<typename Producer::Worker>(transmissionInterval_, maxMessagesAtOnce, std::move(link),
                                                              std::move(eventHandler), sessionFactory, timeProvider_);
    const std::weak_ptr<typename Producer::Worker> weakWorker = worker;
    auto container = std::make_shared<typename Producer::Container>(queueCapacity, [weakWorker](uint64_t count) {
        if (const auto owner = weakWorker.lock()) {
            owner->CountLostMessages(count);
        }
    });
    auto queue = producerConsumerThreadFactory_->CreateProducerConsumerThread<typename Producer::Record>(
        name, std::move(container), maxMessagesAtOnce);
    return std::make_shared<Producer>(std::move(queue), std::move(worker));
}

std::shared_ptr<ITelemetryProducer<::telemetry::LogData>> TelemetryProducerFactory::CreateTelemetryLogDataProducer(
    const std::shared_ptr<const ITelemetryHttpSessionFactory>& sessionFactory, unsigned long queueCapacity,
    unsigned long maxMessagesAtOnce) const {
    return CreateProducer<::telemetry::LogData, ::telemetry::StoreLogRecords>(
        kLogsThreadName, logDataProtobufLink_, logEventHandler_, sessionFactory, queueCapacity, maxMessagesAtOnce);
}

std::shared_ptr<ITelemetryProducer<::telemetry::MetricData>>
TelemetryProducerFactory::CreateTelemetryMetricDataProducer(
    const std::shared_ptr<const ITelemetryHttpSessionFactory>& sessionFactory, unsigned long queueCapacity,
    unsigned long maxMessagesAtOnce) const {
    return CreateProducer<::telemetry::MetricData, ::telemetry::SubmitMetricRecords>(
        kMetricsThreadName, metricDataProtobufLink_, metricEventHandler_, sessionFactory, queueCapacity,
        maxMessagesAtOnce);
}

}  // namespace telemetry
}  // namespace protocol
}  // namespace tavrin
