#pragma once

#include "Common/Statistics/TimeSeriesBuilderFactory.h"
#include "Protocol/Rtp/StreamStartingMessageHandlersFactory.h"
#include "Webrtc/Master/IStreamStartingRtcpMessageHandlerFactory.h"
#include "Webrtc/Master/IStreamStartingRtpMessageHandlerFactory.h"

#include <memory>

namespace tavrin {
namespace webrtc {
namespace master {

// The application track's RTP and RTCP stream-starting handler factories over the protocol module's
// handlers. The RTCP handlers' incoming statistics publish under the time-series builder factory
// given here. Immutable; any thread.
class StreamStartingMessageHandlerFactoriesAdapter final : public IStreamStartingRtpMessageHandlerFactory,
                                                           public IStreamStartingRtcpMessageHandlerFactory {
public:
    StreamStartingMessageHandlerFactoriesAdapter(
        std::shared_ptr<const protocol::rtp::StreamStartingMessageHandlersFactory> factory,
        std::shared_ptr<const statistics::TimeSeriesBuilderFactory> timeSeriesBuilderFactory);

    std::shared_ptr<IStreamStartingRtpMessageHandler> CreateStreamStartingRtpMessageHandler(
        const std::shared_ptr<protocol::sdp::Sdp>& sdp,
        const std::shared_ptr<const protocol::stun::StunConnectionCollection>& stunConnections,
        const std::shared_ptr<const protocol::dtls::IDtlsContextManager>& dtlsContextManager,
        const std::shared_ptr<network::ITimerFactory>& timerFactory,
        const std::shared_ptr<const RtpTimeSeriesBuilderFactory>& statisticsNames,
        const std::shared_ptr<logging::Logger>& logger) const override;

    std::shared_ptr<IStreamStartingRtcpMessageHandler> CreateStreamStartingRtcpSourceMessageHandler(
        const std::shared_ptr<protocol::sdp::Sdp>& sdp,
        const std::shared_ptr<const protocol::stun::StunConnectionCollection>& stunConnections,
        const std::shared_ptr<const protocol::dtls::IDtlsContextManager>& dtlsContextManager,
        const std::shared_ptr<const protocol::rtcp::NtpTimeStampConverterCollection>& converters,
        const std::shared_ptr<const RtpTimeSeriesBuilderFactory>& statisticsNames,
        const std::shared_ptr<logging::Logger>& logger) const override;

private:
    const std::shared_ptr<const protocol::rtp::StreamStartingMessageHandlersFactory> factory_;
    const std::shared_ptr<const statistics::TimeSeriesBuilderFactory> timeSeriesBuilderFactory_;
};

}  // namespace master
}  // namespace webrtc
}  // namespace tavrin
