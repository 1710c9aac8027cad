#include "Rtcp/StreamStartingRtcpMessageHandlerFactory.h"

#include "Rtcp/ConnectionDtlsContextRetrieverFactory.h"
#include "Rtcp/RtcpStatisticsHandlerFactory.h"

#include <utility>

namespace tavrin {
namespace protocol {
namespace rtcp {

StreamStartingRtcpMessageHandlerFactory::StreamStartingRtcpMessageHandlerFactory(
    std::shared_ptr<const RtcpBufferToPipelinePayloadConverter> converter,
    std::shared_ptr<const IDtlsContextRetrieverFactory> retrieverFactory,
    std::shared_ptr<const RtcpSourceFactory> sourceFactory,
    std::shared_ptr<const RtcpStatisticsUpdaterFactory> updaterFactory,
    std::shared_ptr<const disposable::DisposableFactory> disposableFactory, std::shared_ptr<logging::Logger> logger,
    std::shared_ptr<RtcpSubscriptionStatisticsManager> subscriptionStatistics)
    : converter_(std::move(converter)),
      retrieverFactory_(std::move(retrieverFactory)),
      sourceFactory_(std::move(sourceFactory)),
      updaterFactory_(std::move(updaterFactory)),
      disposableFactory_(std::move(disposableFactory)),
      logger_(std::move(logger)),
      subscriptionStatistics_(std::move(subscriptionStatistics)),
      calculatorFactory_(
          std::make_shared<RtcpReceiverReportExtendedStatisticsCalculatorFactory>(sourceFactory_->GetTimeProvider())) {}

std::shared_ptr<StreamStartingRtcpMessageHandler>
StreamStartingRtcpMessageHandlerFactory::CreateStreamStartingRtcpSourceMessageHandler(
    const std::shared_ptr<const dtls::IDtlsContextManager>& dtlsContextManager,
    const std::shared_ptr<const NtpTimeStampConverterCollection>& ntpTimeStampConverters,
    const std::shared_ptr<const statistics::TimeSeriesBuilderFactory>& timeSeriesBuilderFactory,
    const std::shared_ptr<logging::Logger>& logger) const {
    auto keyLookup = std::make_shared<rtp::RtpStatisticsKeyLookup>();
    return std::make_shared<StreamStartingRtcpMessageHandler>(
        converter_, std::make_shared<ConnectionDtlsContextRetrieverFactory>(retrieverFactory_, dtlsContextManager),
        sourceFactory_, disposableFactory_,
        std::make_shared<RtcpStatisticsHandlerFactory>(updaterFactory_, timeSeriesBuilderFactory, keyLookup),
        calculatorFactory_, subscriptionStatistics_,
        std::make_shared<logging::Logger>(logger_->GetName(), logger->GetKey(), logger->IgnoresKeyReduction()),
        keyLookup, ntpTimeStampConverters);
}

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
