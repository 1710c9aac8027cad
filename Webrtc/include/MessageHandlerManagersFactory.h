/*
 * Creates the message handler managers of a peer connection with the help of one handlers factory
 * kept for the life of the object. What belongs to a single connection arrives as arguments of the
 * creating call, so one instance can serve many connections.
 */
#pragma once

#include "Protocol/Rtp/ConnectionMessageHandlersFactory.h"
#include "Webrtc/IMessageHandlerManagersFactory.h"

#include <memory>

namespace tavrin {
namespace webrtc {

// The managers of each peer connection over the connection's real RTP and RTCP message handlers.
// Immutable: any thread.
class MessageHandlerManagersFactory final : public IMessageHandlerManagersFactory {
public:
    // Explicit, so a bare shared pointer is not silently converted into a managers factory.
    explicit MessageHandlerManagersFactory(
        std::shared_ptr<const protocol::rtp::ConnectionMessageHandlersFactory> connectionMessageHandlersFactory);

    Managers CreateManagers(const std::shared_ptr<protocol::stun::StunConnectionCollection>& stunConnectionCollection,
                            const std::shared_ptr<protocol::dtls::IDtlsContextManager>& dtlsContextManager,
                            const std::shared_ptr<network::ITimerFactory>& timerFactory,
                            const std::shared_ptr<const statistics::TimeSeriesBuilderFactory>& timeSeriesBuilderFactory,
                            const std::shared_ptr<logging::Logger>& logger) const override;

private:
    // Never reassigned, so concurrent CreateManagers calls can read it without a lock.
    const std::shared_ptr<const protocol::rtp::ConnectionMessageHandlersFactory> connectionMessageHandlersFactory_;
};

}  // namespace webrtc
}  // namespace tavrin
