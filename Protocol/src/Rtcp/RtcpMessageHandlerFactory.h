#pragma once

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Logging/Logger.h"
#include "Common/Statistics/TimeSeriesBuilderFactory.h"
#include "Protocol/Dtls/IDtlsContextManager.h"
#include "Protocol/Rtcp/IDtlsContextRetrieverFactory.h"
#include "Protocol/Rtcp/RtcpStatisticsManager.h"
#include "Protocol/Rtp/IFirstValidPacketNotifier.h"
#include "Rtcp/RtcpBufferToPipelinePayloadConverter.h"
#include "Rtcp/RtcpMessageHandler.h"
#include "Rtcp/RtcpReceiverReportExtendedStatisticsCalculatorFactory.h"
#include "Rtcp/RtcpSourceFactory.h"
#include "Rtcp/RtcpStatisticsUpdaterFactory.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace rtcp {

// Makes the RTCP message handler of each peer connection: retrievers over the connection's DTLS
// contexts, the SSRCs of first valid RTP packets, incoming statistics keyed by the lookup the
// handler's Initialize gives, and receiver-report calculators (on the source factory's clock) whose
// complete reports go to the subscription statistics (none are kept when they are null). Immutable;
// shared by the connections.
class RtcpMessageHandlerFactory {
public:
    RtcpMessageHandlerFactory(std::shared_ptr<const RtcpBufferToPipelinePayloadConverter> converter,
                              std::shared_ptr<const IDtlsContextRetrieverFactory> retrieverFactory,
                              std::shared_ptr<const RtcpSourceFactory> sourceFactory,
                              std::shared_ptr<const RtcpStatisticsUpdaterFactory> updaterFactory,
                              std::shared_ptr<const disposable::DisposableFactory> disposableFactory,
                              std::shared_ptr<RtcpSubscriptionStatisticsManager> subscriptionStatistics = nullptr);

    std::shared_ptr<RtcpMessageHandler> CreateRtcpMessageHandler(
        const std::shared_ptr<const dtls::IDtlsContextManager>& dtlsContextManager,
        const std::shared_ptr<rtp::IFirstValidPacketNotifier>& firstValidPacketNotifier,
        const std::shared_ptr<const statistics::TimeSeriesBuilderFactory>& timeSeriesBuilderFactory,
        const std::shared_ptr<logging::Logger>& logger) const;

private:
    const std::shared_ptr<const RtcpBufferToPipelinePayloadConverter> converter_;
    const std::shared_ptr<const IDtlsContextRetrieverFactory> retrieverFactory_;
    const std::shared_ptr<const RtcpSourceFactory> sourceFactory_;
    const std::shared_ptr<const RtcpStatisticsUpdaterFactory> updaterFactory_;
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    const std::shared_ptr<RtcpSubscriptionStatisticsManager> subscriptionStatistics_;
    const std::shared_ptr<const RtcpReceiverReportExtendedStatisticsCalculatorFactory> calculatorFactory_;
};

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
