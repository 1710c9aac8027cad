#pragma once

#include "Common/Event/EventHandlerFactory.h"
#include "Common/Logging/Logger.h"
#include "Protocol/Dtls/IDtlsContextManager.h"
#include "Protocol/Stun/StunConnectionCollection.h"
#include "Rtp/RtpMessageHandler.h"
#include "Rtp/RtpMessageHandlerManager.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace rtp {

// Makes the RTP message handler manager of each socket registry around its handler, with a handshake
// status of its own and a logger named "RTP" with the caller's key and flag. Immutable; any thread.
class RtpMessageHandlerManagerFactory {
public:
    explicit RtpMessageHandlerManagerFactory(std::shared_ptr<const event::EventHandlerFactory> eventHandlerFactory);

    std::shared_ptr<RtpMessageHandlerManager> CreateRtpMessageHandlerManager(
        const std::shared_ptr<stun::StunConnectionCollection>& stunConnectionCollection,
        const std::shared_ptr<dtls::IDtlsContextManager>& dtlsContextManager,
        const std::shared_ptr<RtpMessageHandler>& rtpMessageHandler,
        const std::shared_ptr<logging::Logger>& logger) const;

private:
    const std::shared_ptr<const event::EventHandlerFactory> eventHandlerFactory_;
};

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
