/*
 * Keeps what producers of both record types need, namely the interval, the thread factory and the
 * time source, beside one protobuf link and one event handler for each type. The session factory
 * and the two limits come with each create call instead, so one factory can make producers with
 * different destinations and sizes. The caller starts the producer it gets back.
 */
#pragma once

#include "Protocol/Telemetry/ITelemetryHttpSessionFactory.h"
#include "Protocol/Telemetry/ITelemetryProducer.h"
#include "Protocol/Telemetry/ITelemetryProtobufLink.h"
#include "Protocol/Telemetry/ITelemetryWorkerEventHandler.h"
#include "Protocol/Telemetry/TelemetryMessages.h"

#include <cstdint>
#include <memory>
#include <utility>

namespace tavrin {
namespace environment {
class ITimeProvider;
}  // namespace environment
namespace threading {
// Held only through a shared pointer, so users of this header do not need the full thread factory.
class ProducerConsumerThreadFactory;
}  // namespace threading
namespace protocol {
namespace telemetry {

// Makes the log and the metric producer, each stopped until started.
class TelemetryProducerFactory {
public:
    using LogDataLink = ITelemetryProtobufLink<::telemetry::LogData, ::telemetry::StoreLogRecords>;
    using MetricDataLink = ITelemetryProtobufLink<::telemetry::MetricData, ::telemetry::SubmitMetricRecords>;

    // Being static constexpr members, the names are implicitly inline and need no definition in a
    // source file.
    static constexpr const char* kLogsThreadName = "TelemetryLogsProducerThread";
    static constexpr const char* kMetricsThreadName = "TelemetryMetricsProducerThread";

    // The interval is a bare count of milliseconds, as TelemetryWorker's constructor takes it:
    // 5000 means at most one batch in five seconds, and 0 makes pending records due at once. Links
    // and handlers are typed by record, so swapping a log argument with its metric counterpart
    // does not compile.
    TelemetryProducerFactory(uint64_t transmissionIntervalMilliseconds,
                             std::shared_ptr<threading::ProducerConsumerThreadFactory> producerConsumerThreadFactory,
                             std::shared_ptr<const LogDataLink> logDataProtobufLink,
                             std::shared_ptr<ITelemetryWorkerEventHandler<::telemetry::LogData>> logEventHandler,
                             std::shared_ptr<const MetricDataLink> metricDataProtobufLink,
                             std::shared_ptr<ITelemetryWorkerEventHandler<::telemetry::MetricData>> metricEventHandler,
                             std::shared_ptr<const environment::ITimeProvider> timeProvider)
        : transmissionInterval_(transmissionIntervalMilliseconds),
          producerConsumerThreadFactory_(std::move(producerConsumerThreadFactory)),
          logDataProtobufLink_(std::move(logDataProtobufLink)),
          logEventHandler_(std::move(logEventHandler)),
          metricDataProtobufLink_(std::move(metricDataProtobufLink)),
          metricEventHandler_(std::move(metricEventHandler)),
          timeProvider_(std::move(timeProvider)) {}

    // The queue holds queueCapacity records; the worker takes and keeps at most maxMessagesAtOnce.
    std::shared_ptr<ITelemetryProducer<::telemetry::LogData>> CreateTelemetryLogDataProducer(
        const std::shared_ptr<const ITelemetryHttpSessionFactory>& sessionFactory, unsigned long queueCapacity,
        unsigned long maxMessagesAtOnce) const;
    // Both limits have the same type, so the compiler does not notice when they are swapped. With
    // maxMessagesAtOnce at 100 and 80 records pending, a worker handed 30 more takes the last 20
    // and counts the first 10 as lost.
    std::shared_ptr<ITelemetryProducer<::telemetry::MetricData>> CreateTelemetryMetricDataProducer(
        const std::shared_ptr<const ITelemetryHttpSessionFactory>& sessionFactory, unsigned long queueCapacity,
        unsigned long maxMessagesAtOnce) const;

    uint64_t GetTransmissionInterval() const { return transmissionInterval_; }

private:
    // Private, so only members of this class can call it and its definition can stay out of the
    // header. The batch type appears only in the link; the returned interface depends on the
    // record type alone.
    template <typename ProtobufType, typename ProtobufBatchType>
    std::shared_ptr<ITelemetryProducer<ProtobufType>> CreateProducer(
        const char* name, std::shared_ptr<const ITelemetryProtobufLink<ProtobufType, ProtobufBatchType>> link,
        std::shared_ptr<ITelemetryWorkerEventHandler<ProtobufType>> eventHandler,
        const std::shared_ptr<const ITelemetryHttpSessionFactory>& sessionFactory, unsigned long queueCapacity,
        unsigned long maxMessagesAtOnce) const;

    const uint64_t transmissionInterval_;
    const std::shared_ptr<threading::ProducerConsumerThreadFactory> producerConsumerThreadFactory_;
    const std::shared_ptr<const LogDataLink> logDataProtobufLink_;
    const std::shared_ptr<ITelemetryWorkerEventHandler<::telemetry::LogData>> logEventHandler_;
    const std::shared_ptr<const MetricDataLink> metricDataProtobufLink_;
    const std::shared_ptr<ITelemetryWorkerEventHandler<::telemetry::MetricData>> metricEventHandler_;
    const std::shared_ptr<const environment::ITimeProvider> timeProvider_;
};

}  // namespace telemetry
}  // namespace protocol
}  // namespace tavrin
