#pragma once

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Logging/Logger.h"
#include "Common/Statistics/TimeSeriesBuilderFactory.h"
#include "Protocol/Dtls/IDtlsContextManager.h"
#include "Protocol/Rtcp/IDtlsContextRetrieverFactory.h"
#include "Protocol/Rtcp/RtcpStatisticsManager.h"
#include "Rtcp/RtcpBufferToPipelinePayloadConverter.h"
#include "Rtcp/RtcpReceiverReportExtendedStatisticsCalculatorFactory.h"
#include "Rtcp/RtcpSourceFactory.h"
#include "Rtcp/RtcpStatisticsUpdaterFactory.h"
#include "Rtcp/StreamStartingRtcpMessageHandler.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace rtcp {

// Makes the stream-starting RTCP handler of an application track: its retrievers over the
// connection's DTLS contexts, its incoming statistics keyed by a lookup of its own that the
// registered streams fill, receiver-report calculators over the given NTP converters whose complete
// reports go to the subscription statistics (none are kept when they are null), and a logger with this factory's name
// and the caller's key. Immutable.
class StreamStartingRtcpMessageHandlerFactory {
public:
    StreamStartingRtcpMessageHandlerFactory(
        std::shared_ptr<const RtcpBufferToPipelinePayloadConverter> converter,
        std::shared_ptr<const IDtlsContextRetrieverFactory> retrieverFactory,
        std::shared_ptr<const RtcpSourceFactory> sourceFactory,
        std::shared_ptr<const RtcpStatisticsUpdaterFactory> updaterFactory,
        std::shared_ptr<const disposable::DisposableFactory> disposableFactory, std::shared_ptr<logging::Logger> logger,
        std::shared_ptr<RtcpSubscriptionStatisticsManager> subscriptionStatistics = nullptr);

    std::shared_ptr<StreamStartingRtcpMessageHandler> CreateStreamStartingRtcpSourceMessageHandler(
        const std::shared_ptr<const dtls::IDtlsContextManager>& dtlsContextManager,
        const std::shared_ptr<const NtpTimeStampConverterCollection>& ntpTimeStampConverters,
        const std::shared_ptr<const statistics::TimeSeriesBuilderFactory>& timeSeriesBuilderFactory,
        const std::shared_ptr<logging::Logger>& logger) const;

private:
    const std::shared_ptr<const RtcpBufferToPipelinePayloadConverter> converter_;
    const std::shared_ptr<const IDtlsContextRetrieverFactory> retrieverFactory_;
    const std::shared_ptr<const RtcpSourceFactory> sourceFactory_;
    const std::shared_ptr<const RtcpStatisticsUpdaterFactory> updaterFactory_;
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    const std::shared_ptr<logging::Logger> logger_;
    const std::shared_ptr<RtcpSubscriptionStatisticsManager> subscriptionStatistics_;
    const std::shared_ptr<const RtcpReceiverReportExtendedStatisticsCalculatorFactory> calculatorFactory_;
};

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
