#pragma once

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Environment/ITimeProvider.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Common/Logging/Logger.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Network/ITimerFactory.h"
#include "Common/Statistics/PointFactory.h"
#include "Common/Statistics/TimeSeriesBuilderFactory.h"
#include "Common/Threading/FutureFactory.h"
#include "Protocol/Dtls/IDtlsContextManager.h"
#include "Protocol/Rtcp/IDtlsContextRetrieverFactory.h"
#include "Protocol/Rtcp/RtcpStatisticsManager.h"
#include "Protocol/Rtp/IConnectionMessageHandlers.h"
#include "Protocol/Rtp/RtpOriginStatisticsLookupKey.h"
#include "Protocol/Rtp/RtpStatisticsManager.h"
#include "Protocol/Stun/StunConnectionCollection.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace rtcp {
class RtcpMessageHandlerFactory;
class RtcpMessageHandlerManagerFactory;
class RtcpSourceFactory;
}  // namespace rtcp
namespace rtp {

// Makes the receive side of each peer connection (IConnectionMessageHandlers) for callers outside this
// module. The statistics managers are the process's: the receive pipelines count in them. Immutable;
// any thread.
class ConnectionMessageHandlersFactory {
public:
    using RtpOriginStatisticsManager =
        RtpStatisticsManager<RtpOriginStatisticsLookupKey, RtpOriginStatisticsLookupKeyHash>;
    using RtcpOriginStatisticsManager =
        rtcp::RtcpStatisticsManager<RtpOriginStatisticsLookupKey, RtpOriginStatisticsLookupKeyHash>;
    using RtcpSubscriptionStatisticsManager = rtcp::RtcpSubscriptionStatisticsManager;

    struct Services {
        std::shared_ptr<memory::BufferFactory> bufferFactory;
        std::shared_ptr<const environment::ITimeProvider> timeProvider;
        std::shared_ptr<const threading::FutureFactory> futureFactory;
        std::shared_ptr<const disposable::DisposableFactory> disposableFactory;
        std::shared_ptr<const event::EventHandlerFactory> eventHandlerFactory;
        std::shared_ptr<const statistics::PointFactory> pointFactory;
        // Chooses each section's key source: none, its a=crypto keys or the connection's DTLS contexts.
        std::shared_ptr<const rtcp::IDtlsContextRetrieverFactory> dtlsContextRetrieverFactory;
        std::shared_ptr<RtpOriginStatisticsManager> rtpOriginStatistics;
        std::shared_ptr<RtcpOriginStatisticsManager> rtcpOriginStatistics;
        std::shared_ptr<logging::Logger> logger;
        // Where the subscribers' receiver reports leave their round-trip time, loss and bandwidth
        // figures, under the keys the streams' set-up made; optional, none are kept without it.
        std::shared_ptr<RtcpSubscriptionStatisticsManager> rtcpSubscriptionStatistics;
    };

    // The RTCP products that every connection's handlers share, for the object factory's getters.
    struct SharedRtcpProducts {
        std::shared_ptr<const rtcp::RtcpSourceFactory> sourceFactory;
        std::shared_ptr<const rtcp::RtcpMessageHandlerFactory> messageHandlerFactory;
        std::shared_ptr<const rtcp::RtcpMessageHandlerManagerFactory> messageHandlerManagerFactory;
    };

    virtual ~ConnectionMessageHandlersFactory() = default;

    // Throws std::invalid_argument when a service is missing.
    static std::shared_ptr<const ConnectionMessageHandlersFactory> Create(const Services& services);

    // The managers admit datagrams once the DTLS context manager knows the local description.
    virtual std::shared_ptr<IConnectionMessageHandlers> CreateConnectionMessageHandlers(
        const std::shared_ptr<stun::StunConnectionCollection>& stunConnectionCollection,
        const std::shared_ptr<dtls::IDtlsContextManager>& dtlsContextManager,
        const std::shared_ptr<network::ITimerFactory>& timerFactory,
        const std::shared_ptr<const statistics::TimeSeriesBuilderFactory>& timeSeriesBuilderFactory,
        const std::shared_ptr<logging::Logger>& logger) const = 0;

    virtual const SharedRtcpProducts& GetSharedRtcpProducts() const = 0;
};

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
