#pragma once

#include "Common/Generic/IFactory.h"
#include "Common/System/Uri.h"

#include "Protocol/Telemetry/ITelemetryProducer.h"
#include "Protocol/Telemetry/TelemetryMessages.h"

#include <cstdint>
#include <memory>
#include <string>

namespace tavrin {
namespace environment {
class ITimeProvider;
}  // namespace environment
namespace http {
class HttpRequestBuilder;
}  // namespace http
namespace logging {
class Logger;
}  // namespace logging
namespace protocol {
namespace telemetry {
class TelemetryEventNotifierFactory;
class TelemetryHttpSessionFactory;
class TelemetryEventNotifierRegistry;
class TelemetryLogDataProtobufLink;
class TelemetryLogEventHandler;
class TelemetryMetricDataEventHandler;
class TelemetryMetricDataProtobufLink;
class TelemetryMetricFactory;
class TelemetryMetricObserver;
class TelemetryMetricTransmitterFactory;
class TelemetryProducerFactory;
class TelemetryStrategyFactory;
}  // namespace telemetry
}  // namespace protocol

namespace peer {

class CommonObjectFactory;
class PipelineObjectFactory;

// The telemetry machinery of one SDK context: the log and metric producers uploading to the endpoint
// URI + "/logs" and + "/metrics", the metric observer and transmitter, and the registry of the session's
// event notifiers. Built and initialised on the context's thread, then only read.
class TelemetryObjectFactory {
public:
    using HttpRequestBuilderFactory = generic::IFactory<http::HttpRequestBuilder, meta::TypeList<>>;

    static constexpr int64_t kTransmissionIntervalMilliseconds = 1000;
    static constexpr int64_t kUploadTimeoutSeconds = 5;
    static constexpr size_t kMaximumResendAttempts = 3;

    TelemetryObjectFactory(const std::shared_ptr<CommonObjectFactory>& commonObjectFactory,
                           const std::shared_ptr<PipelineObjectFactory>& pipelineObjectFactory,
                           const std::shared_ptr<const HttpRequestBuilderFactory>& httpRequestBuilderFactory,
                           bool isEnabled, const system::Uri& endpointUri, const std::string& environmentName,
                           const std::string& applicationName, uint64_t queueCapacity, uint64_t batchSize);
    ~TelemetryObjectFactory();

    void Initialize();

    // "<application>/<operating system>/<version>", without a slash next to an empty part.
    static std::string ClientDescription(const std::string& applicationName, const std::string& operatingSystem,
                                         const std::string& operatingSystemVersion);

    const std::shared_ptr<protocol::telemetry::TelemetryLogEventHandler>& GetTelemetryLogEventHandler() const {
        return telemetryLogEventHandler_;
    }
    const std::shared_ptr<const protocol::telemetry::TelemetryLogDataProtobufLink>& GetTelemetryLogDataProtobufLink()
        const {
        return telemetryLogDataProtobufLink_;
    }
    const std::shared_ptr<protocol::telemetry::ITelemetryProducer<::telemetry::LogData>>& GetTelemetryLogDataProducer()
        const {
        return telemetryLogDataProducer_;
    }
    const std::shared_ptr<protocol::telemetry::TelemetryMetricDataEventHandler>& GetTelemetryMetricDataEventHandler()
        const {
        return telemetryMetricDataEventHandler_;
    }
    const std::shared_ptr<const protocol::telemetry::TelemetryMetricDataProtobufLink>&
    GetTelemetryMetricDataProtobufLink() const {
        return telemetryMetricDataProtobufLink_;
    }
    const std::shared_ptr<protocol::telemetry::ITelemetryProducer<::telemetry::MetricData>>&
    GetTelemetryMetricDataProducer() const {
        return telemetryMetricDataProducer_;
    }
    // The sessions of the log upload (endpoint + "/logs") and of the metric upload (endpoint + "/metrics").
    const std::shared_ptr<const protocol::telemetry::TelemetryHttpSessionFactory>&
    GetTelemetryLogDataHttpSessionFactory() const {
        return telemetryLogDataHttpSessionFactory_;
    }
    const std::shared_ptr<const protocol::telemetry::TelemetryHttpSessionFactory>&
    GetTelemetryMetricDataHttpSessionFactory() const {
        return telemetryMetricDataHttpSessionFactory_;
    }
    const std::shared_ptr<const protocol::telemetry::TelemetryProducerFactory>& GetTelemetryProducerFactory() const {
        return telemetryProducerFactory_;
    }
    const std::shared_ptr<const protocol::telemetry::TelemetryMetricFactory>& GetTelemetryMetricFactory() const {
        return telemetryMetricFactory_;
    }
    const std::shared_ptr<protocol::telemetry::TelemetryMetricObserver>& GetTelemetryMetricObserver() const {
        return telemetryMetricObserver_;
    }
    const std::shared_ptr<const protocol::telemetry::TelemetryMetricTransmitterFactory>&
    GetTelemetryMetricTransmitterFactory() const {
        return telemetryMetricTransmitterFactory_;
    }
    const std::shared_ptr<const protocol::telemetry::TelemetryStrategyFactory>& GetTelemetryStrategyFactory() const {
        return telemetryStrategyFactory_;
    }
    const std::shared_ptr<const protocol::telemetry::TelemetryEventNotifierFactory>& GetTelemetryEventNotifierFactory()
        const {
        return telemetryEventNotifierFactory_;
    }
    const std::shared_ptr<protocol::telemetry::TelemetryEventNotifierRegistry>& GetTelemetryEventNotifierRegistry()
        const {
        return telemetryEventNotifierRegistry_;
    }

private:
    const std::shared_ptr<CommonObjectFactory> commonObjectFactory_;
    const std::shared_ptr<PipelineObjectFactory> pipelineObjectFactory_;
    const std::shared_ptr<const HttpRequestBuilderFactory> httpRequestBuilderFactory_;
    const std::shared_ptr<logging::Logger> logger_;
    const std::shared_ptr<environment::ITimeProvider> timeProvider_;
    const bool isEnabled_;
    const system::Uri endpointUri_;
    const std::string environmentName_;
    const std::string applicationName_;
    const uint64_t queueCapacity_;
    const uint64_t batchSize_;

    std::shared_ptr<protocol::telemetry::TelemetryLogEventHandler> telemetryLogEventHandler_;
    std::shared_ptr<const protocol::telemetry::TelemetryLogDataProtobufLink> telemetryLogDataProtobufLink_;
    std::shared_ptr<protocol::telemetry::ITelemetryProducer<::telemetry::LogData>> telemetryLogDataProducer_;
    std::shared_ptr<protocol::telemetry::TelemetryMetricDataEventHandler> telemetryMetricDataEventHandler_;
    std::shared_ptr<const protocol::telemetry::TelemetryMetricDataProtobufLink> telemetryMetricDataProtobufLink_;
    std::shared_ptr<protocol::telemetry::ITelemetryProducer<::telemetry::MetricData>> telemetryMetricDataProducer_;
    std::shared_ptr<const protocol::telemetry::TelemetryHttpSessionFactory> telemetryLogDataHttpSessionFactory_;
    std::shared_ptr<const protocol::telemetry::TelemetryHttpSessionFactory> telemetryMetricDataHttpSessionFactory_;
    std::shared_ptr<const protocol::telemetry::TelemetryProducerFactory> telemetryProducerFactory_;
    std::shared_ptr<const protocol::telemetry::TelemetryMetricFactory> telemetryMetricFactory_;
    std::shared_ptr<protocol::telemetry::TelemetryMetricObserver> telemetryMetricObserver_;
    std::shared_ptr<const protocol::telemetry::TelemetryMetricTransmitterFactory> telemetryMetricTransmitterFactory_;
    std::shared_ptr<const protocol::telemetry::TelemetryStrategyFactory> telemetryStrategyFactory_;
    std::shared_ptr<const protocol::telemetry::TelemetryEventNotifierFactory> telemetryEventNotifierFactory_;
    std::shared_ptr<protocol::telemetry::TelemetryEventNotifierRegistry> telemetryEventNotifierRegistry_;
};

}  // namespace peer
}  // namespace tavrin
