#include "Peer/TelemetryObjectFactory.h"

#include "Common/BuildInfo/BuildInfo.h"
#include "Common/Environment/IDeviceInfo.h"
#include "Common/Environment/IDeviceInfoProvider.h"
#include "Common/Threading/DispatcherFactory.h"
#include "Peer/CommonObjectFactory.h"
#include "Protocol/Telemetry/TelemetryEventNotifierFactory.h"
#include "Protocol/Telemetry/TelemetryEventNotifierRegistry.h"
#include "Protocol/Telemetry/TelemetryHttpSessionFactory.h"
#include "Protocol/Telemetry/TelemetryLogDataProtobufLink.h"
#include "Protocol/Telemetry/TelemetryLogEventHandler.h"
#include "Protocol/Telemetry/TelemetryMetricDataEventHandler.h"
#include "Protocol/Telemetry/TelemetryMetricDataProtobufLink.h"
#include "Protocol/Telemetry/TelemetryMetricFactory.h"
#include "Protocol/Telemetry/TelemetryMetricObserver.h"
#include "Protocol/Telemetry/TelemetryMetricTransmitterFactory.h"
#include "Protocol/Telemetry/TelemetryProducerFactory.h"
#include "Protocol/Telemetry/TelemetryStrategyFactory.h"

#include <chrono>

namespace tavrin {
namespace peer {

using namespace protocol::telemetry;

TelemetryObjectFactory::TelemetryObjectFactory(
    const std::shared_ptr<CommonObjectFactory>& commonObjectFactory,
    const std::shared_ptr<PipelineObjectFactory>& pipelineObjectFactory,
    const std::shared_ptr<const HttpRequestBuilderFactory>& httpRequestBuilderFactory, bool isEnabled,
    const system::Uri& endpointUri, const std::string& environmentName, const std::string& applicationName,
    uint64_t queueCapacity, uint64_t batchSize)
    : commonObjectFactory_(commonObjectFactory),
      pipelineObjectFactory_(pipelineObjectFactory),
      httpRequestBuilderFactory_(httpRequestBuilderFactory),
      logger_(commonObjectFactory->logger_),
      timeProvider_(commonObjectFactory->timeProvider_),
      isEnabled_(isEnabled),
      endpointUri_(endpointUri),
      environmentName_(environmentName),
      applicationName_(applicationName),
      queueCapacity_(queueCapacity),
      batchSize_(batchSize) {}

TelemetryObjectFactory::~TelemetryObjectFactory() = default;

std::string TelemetryObjectFactory::ClientDescription(const std::string& applicationName,
                                                      const std::string& operatingSystem,
                                                      const std::string& operatingSystemVersion) {
    std::string description = applicationName;
    if (!applicationName.empty()) {
        description += "/";
    }
    description += operatingSystem;
    if (!operatingSystemVersion.empty()) {
        description += "/";
    }
    description += operatingSystemVersion;
    return description;
}

void TelemetryObjectFactory::Initialize() {
    const CommonObjectFactory& common = *commonObjectFactory_;
    const auto& device = common.deviceInfoProvider_->GetDeviceInfo();
    const std::string clientDescription =
        ClientDescription(applicationName_, device.GetOperatingSystem(), device.GetOperatingSystemVersion());
    const auto buildInfo = buildinfo::BuildInfo::GetBuildInfo();
    const std::string& version = buildInfo->GetVersion();

    telemetryLogEventHandler_ = std::make_shared<TelemetryLogEventHandler>();
    telemetryLogDataProtobufLink_ = std::make_shared<const TelemetryLogDataProtobufLink>(timeProvider_);
    telemetryMetricDataEventHandler_ = std::make_shared<TelemetryMetricDataEventHandler>();
    telemetryMetricDataProtobufLink_ = std::make_shared<const TelemetryMetricDataProtobufLink>(
        environmentName_, clientDescription, version, timeProvider_, common.runTimeInformationProvider_);
    telemetryProducerFactory_ = std::make_shared<const TelemetryProducerFactory>(
        kTransmissionIntervalMilliseconds, common.producerConsumerThreadFactory_, telemetryLogDataProtobufLink_,
        telemetryLogEventHandler_, telemetryMetricDataProtobufLink_, telemetryMetricDataEventHandler_, timeProvider_);

    // The endpoint's text is used as it is: nothing removed, added or encoded.
    const auto sessionFactory = [&](const char* path) {
        return std::make_shared<const TelemetryHttpSessionFactory>(
            endpointUri_.GetText() + path, std::chrono::seconds(kUploadTimeoutSeconds), kMaximumResendAttempts,
            common.dispatcherFactory_->CreateCallingThreadDispatcher(), httpRequestBuilderFactory_,
            common.httpSessionBuilderFactory_, common.futureFactory_);
    };
    telemetryLogDataHttpSessionFactory_ = sessionFactory("/logs");
    telemetryMetricDataHttpSessionFactory_ = sessionFactory("/metrics");
    telemetryLogDataProducer_ = telemetryProducerFactory_->CreateTelemetryLogDataProducer(
        telemetryLogDataHttpSessionFactory_, queueCapacity_, batchSize_);
    telemetryMetricDataProducer_ = telemetryProducerFactory_->CreateTelemetryMetricDataProducer(
        telemetryMetricDataHttpSessionFactory_, queueCapacity_, batchSize_);

    telemetryMetricFactory_ = std::make_shared<const TelemetryMetricFactory>();
    telemetryMetricObserver_ = std::make_shared<TelemetryMetricObserver>(
        TelemetryMetricObserver::InitializeSubjectVector(common.observableFactory_));
    telemetryMetricTransmitterFactory_ = std::make_shared<const TelemetryMetricTransmitterFactory>(
        telemetryMetricDataProducer_, environmentName_, clientDescription, *buildInfo, telemetryMetricObserver_,
        timeProvider_);
    telemetryStrategyFactory_ =
        std::make_shared<const TelemetryStrategyFactory>(telemetryMetricFactory_, timeProvider_);
    telemetryEventNotifierFactory_ = std::make_shared<const TelemetryEventNotifierFactory>(
        telemetryStrategyFactory_, timeProvider_, common.observableFactory_, common.runTimeInformationProvider_,
        telemetryMetricTransmitterFactory_->CreateTelemetryMetricTransmitter(), logger_);
    telemetryEventNotifierRegistry_ =
        std::make_shared<TelemetryEventNotifierRegistry>(isEnabled_, telemetryEventNotifierFactory_);
}

}  // namespace peer
}  // namespace tavrin
