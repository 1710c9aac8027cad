#pragma once

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Environment/ITimeProvider.h"
#include "Common/Logging/Logger.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Network/ITimerFactory.h"
#include "Common/Statistics/PointFactory.h"
#include "Common/Statistics/TimeSeriesBuilderFactory.h"
#include "Protocol/Dtls/IDtlsContextManager.h"
#include "Protocol/Rtcp/IDtlsContextRetrieverFactory.h"
#include "Protocol/Rtcp/IStreamStartingRtcpMessageHandler.h"
#include "Protocol/Rtcp/NtpTimeStampConverterCollection.h"
#include "Protocol/Rtcp/RtcpStatisticsManager.h"
#include "Protocol/Rtp/IStreamStartingRtpMessageHandler.h"
#include "Protocol/Rtp/RtpOriginStatisticsLookupKey.h"
#include "Protocol/Rtp/RtpStatisticsManager.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace rtcp {
class StreamStartingRtcpMessageHandlerFactory;
}  // namespace rtcp
namespace rtp {

// For callers outside this module: the stream-starting RTP and RTCP handlers of an application
// track, over pieces of this module made from the services. Immutable; any thread.
class StreamStartingMessageHandlersFactory {
public:
    using RtpOriginStatisticsManager =
        RtpStatisticsManager<RtpOriginStatisticsLookupKey, RtpOriginStatisticsLookupKeyHash>;
    using RtcpOriginStatisticsManager =
        rtcp::RtcpStatisticsManager<RtpOriginStatisticsLookupKey, RtpOriginStatisticsLookupKeyHash>;

    struct Services {
        std::shared_ptr<memory::BufferFactory> bufferFactory;
        std::shared_ptr<environment::ITimeProvider> timeProvider;
        std::shared_ptr<const disposable::DisposableFactory> disposableFactory;
        std::shared_ptr<const statistics::PointFactory> pointFactory;
        // Chooses each section's key source: none, its a=crypto keys or the connection's DTLS contexts.
        std::shared_ptr<const rtcp::IDtlsContextRetrieverFactory> dtlsContextRetrieverFactory;
        std::shared_ptr<RtpOriginStatisticsManager> rtpOriginStatistics;
        std::shared_ptr<RtcpOriginStatisticsManager> rtcpOriginStatistics;
        // Names the products' loggers.
        std::shared_ptr<logging::Logger> logger;
    };

    virtual ~StreamStartingMessageHandlersFactory() = default;

    // Throws std::invalid_argument when a service is missing.
    static std::shared_ptr<const StreamStartingMessageHandlersFactory> Create(const Services& services);

    // Each stream's keys come from the connection's DTLS contexts as its section says.
    virtual std::shared_ptr<IStreamStartingRtpMessageHandler> CreateStreamStartingRtpMessageHandler(
        const std::shared_ptr<const dtls::IDtlsContextManager>& dtlsContextManager,
        const std::shared_ptr<network::ITimerFactory>& timerFactory,
        const std::shared_ptr<logging::Logger>& logger) const = 0;

    // Sender-report times are converted with the given converters; the incoming statistics publish
    // under the time-series builder factory, which is required.
    virtual std::shared_ptr<rtcp::IStreamStartingRtcpMessageHandler> CreateStreamStartingRtcpSourceMessageHandler(
        const std::shared_ptr<const dtls::IDtlsContextManager>& dtlsContextManager,
        const std::shared_ptr<const rtcp::NtpTimeStampConverterCollection>& ntpTimeStampConverters,
        const std::shared_ptr<const statistics::TimeSeriesBuilderFactory>& timeSeriesBuilderFactory,
        const std::shared_ptr<logging::Logger>& logger) const = 0;

    // The RTCP handler factory behind the second, for the object factory's getter.
    virtual const std::shared_ptr<const rtcp::StreamStartingRtcpMessageHandlerFactory>&
    GetStreamStartingRtcpMessageHandlerFactory() const = 0;
};

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
