#include "Rtcp/RtcpMessageHandlerManagerFactory.h"

#include "Rtp/HandshakeStatus.h"

#include <utility>

namespace tavrin {
namespace protocol {
namespace rtcp {

RtcpMessageHandlerManagerFactory::RtcpMessageHandlerManagerFactory(
    std::shared_ptr<const event::EventHandlerFactory> eventHandlerFactory)
    : eventHandlerFactory_(std::move(eventHandlerFactory)) {}

std::shared_ptr<RtcpMessageHandlerManager> RtcpMessageHandlerManagerFactory::CreateRtcpMessageHandlerManager(
    const std::shared_ptr<stun::StunConnectionCollection>& stunConnections,
    const std::shared_ptr<dtls::IDtlsContextManager>& dtlsContextManager,
    const std::shared_ptr<IRtcpMessageHandler>& messageHandler, const std::shared_ptr<logging::Logger>& logger) const {
    return RtcpMessageHandlerManager::CreateRtcpMessageHandlerManager(stunConnections, dtlsContextManager,
                                                                      std::make_shared<rtp::HandshakeStatus>(),
                                                                      messageHandler, eventHandlerFactory_, logger);
}

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
