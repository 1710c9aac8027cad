#pragma once

#include "Common/Logging/Logger.h"
#include "Common/Network/ITimerFactory.h"
#include "Protocol/Dtls/IDtlsContextManager.h"
#include "Protocol/Rtp/RtpTimeSeriesBuilderFactory.h"
#include "Protocol/Sdp/Sdp.h"
#include "Protocol/Stun/StunConnectionCollection.h"
#include "Webrtc/Master/IStreamStartingRtpMessageHandler.h"

#include <memory>

namespace tavrin {
namespace webrtc {
using protocol::rtp::RtpTimeSeriesBuilderFactory;
namespace master {

// Makes the RTP stream-starting handler of one slave's application track; never empty.
class IStreamStartingRtpMessageHandlerFactory {
public:
    virtual ~IStreamStartingRtpMessageHandlerFactory() = default;
    virtual std::shared_ptr<IStreamStartingRtpMessageHandler> CreateStreamStartingRtpMessageHandler(
        const std::shared_ptr<protocol::sdp::Sdp>& sdp,
        const std::shared_ptr<const protocol::stun::StunConnectionCollection>& stunConnections,
        const std::shared_ptr<const protocol::dtls::IDtlsContextManager>& dtlsContextManager,
        const std::shared_ptr<network::ITimerFactory>& timerFactory,
        const std::shared_ptr<const RtpTimeSeriesBuilderFactory>& statisticsNames,
        const std::shared_ptr<logging::Logger>& logger) const = 0;
};

}  // namespace master
}  // namespace webrtc
}  // namespace tavrin
