/*
 * Hands the caller's STUN, DTLS and RTP handler objects, with the event handler factory kept here,
 * to the manager's own static creation method.
 */
#include "Rtp/RtpMessageHandlerManagerFactory.h"

#include "Rtp/HandshakeStatus.h"

#include <utility>

namespace tavrin {
namespace protocol {
namespace rtp {

RtpMessageHandlerManagerFactory::RtpMessageHandlerManagerFactory(
    std::shared_ptr<const event::EventHandlerFactory> eventHandlerFactory)
    : eventHandlerFactory_(std::move(eventHandlerFactory)) {}

std::shared_ptr<RtpMessageHandlerManager> RtpMessageHandlerManagerFactory::CreateRtpMessageHandlerManager(
    const std::shared_ptr<stun::StunConnectionCollection>& stunConnectionCollection,
    const std::shared_ptr<dtls::IDtlsContextManager>& dtlsContextManager,
    const std::shared_ptr<RtpMessageHandler>& rtpMessageHandler, const std::shared_ptr<logging::Logger>& logger) const {
    // The one RTP handler fills two parameters, message handler and first-valid-packet notifier,
    // so both roles come from the same object. The caller's logger is dereferenced here and must
    // not be null.
    return RtpMessageHandlerManager::CreateRtpMessageHandlerManager(
        stunConnectionCollection, dtlsContextManager, std::make_shared<HandshakeStatus>(), rtpMessageHandler,
        rtpMessageHandler, eventHandlerFactory_,
        std::make_shared<logging::Logger>("RTP", logger->GetKey(), logger->IgnoresKeyReduction()));
}

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
