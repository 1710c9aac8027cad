#pragma once

#include "Common/Event/EventHandlerFactory.h"
#include "Common/Logging/Logger.h"
#include "Protocol/Dtls/IDtlsContextManager.h"
#include "Protocol/Rtcp/IRtcpMessageHandler.h"
#include "Protocol/Stun/StunConnectionCollection.h"
#include "Rtcp/RtcpMessageHandlerManager.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace rtcp {

// Makes the RTCP message handler manager of a socket registry, each with handshake status of its own.
// Immutable.
class RtcpMessageHandlerManagerFactory {
public:
    explicit RtcpMessageHandlerManagerFactory(std::shared_ptr<const event::EventHandlerFactory> eventHandlerFactory);

    std::shared_ptr<RtcpMessageHandlerManager> CreateRtcpMessageHandlerManager(
        const std::shared_ptr<stun::StunConnectionCollection>& stunConnections,
        const std::shared_ptr<dtls::IDtlsContextManager>& dtlsContextManager,
        const std::shared_ptr<IRtcpMessageHandler>& messageHandler,
        const std::shared_ptr<logging::Logger>& logger) const;

private:
    const std::shared_ptr<const event::EventHandlerFactory> eventHandlerFactory_;
};

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
