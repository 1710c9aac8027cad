#pragma once

#include "Common/Logging/Logger.h"
#include "Common/Network/ITimerFactory.h"
#include "Common/Statistics/TimeSeriesBuilderFactory.h"
#include "Protocol/Dtls/IDtlsContextManager.h"
#include "Protocol/Rtp/IConnectionMessageHandlers.h"
#include "Protocol/Stun/StunConnectionCollection.h"
#include "Webrtc/IRtcpMessageHandlerManager.h"
#include "Webrtc/IRtpMessageHandlerManager.h"

#include <memory>

namespace tavrin {
namespace webrtc {

// The RTP and RTCP message handler managers that every socket of one peer connection shares.
class IMessageHandlerManagersFactory {
public:
    struct Managers {
        std::shared_ptr<IRtpMessageHandlerManager> rtp;
        std::shared_ptr<IRtcpMessageHandlerManager> rtcp;
        // What the managers hand the datagrams to, for the media-stream builder; may be empty.
        std::shared_ptr<protocol::rtp::IConnectionMessageHandlers> connection;
    };

    virtual ~IMessageHandlerManagersFactory() = default;

    virtual Managers CreateManagers(
        const std::shared_ptr<protocol::stun::StunConnectionCollection>& stunConnectionCollection,
        const std::shared_ptr<protocol::dtls::IDtlsContextManager>& dtlsContextManager,
        const std::shared_ptr<network::ITimerFactory>& timerFactory,
        const std::shared_ptr<const statistics::TimeSeriesBuilderFactory>& timeSeriesBuilderFactory,
        const std::shared_ptr<logging::Logger>& logger) const = 0;
};

}  // namespace webrtc
}  // namespace tavrin
