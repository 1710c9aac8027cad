#include "Rtcp/RtcpMessageHandlerManagerFactory.h"

#include "Protocol/Rtcp/IHandshakeStatus.h"
#include "Rtp/HandshakeStatus.h"

#include <utility>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace {

// The media gate's handshake status behind the manager's interface.
class RtpHandshakeStatus final : public IHandshakeStatus {
public:
    void AddExpectedHandshake(rtp::HandshakeType type) override { status_.AddExpectedHandshake(type); }
    bool SignalHandshakeAndCheckIfAllExpectedAreDone(rtp::HandshakeType type) override {
        return status_.SignalHandshakeAndCheckIfAllExpectedAreDone(type);
    }

private:
    rtp::HandshakeStatus status_;
};

}  // namespace

RtcpMessageHandlerManagerFactory::RtcpMessageHandlerManagerFactory(
    std::shared_ptr<const event::EventHandlerFactory> eventHandlerFactory)
    : eventHandlerFactory_(std::move(eventHandlerFactory)) {}

std::shared_ptr<RtcpMessageHandlerManager> RtcpMessageHandlerManagerFactory::CreateRtcpMessageHandlerManager(
    const std::shared_ptr<stun::StunConnectionCollection>& stunConnections,
    const std::shared_ptr<dtls::IDtlsContextManager>& dtlsContextManager,
    const std::shared_ptr<IRtcpMessageHandler>& messageHandler, const std::shared_ptr<logging::Logger>& logger) const {
    return RtcpMessageHandlerManager::CreateRtcpMessageHandlerManager(stunConnections, dtlsContextManager,
                                                                      std::make_shared<RtpHandshakeStatus>(),
                                                                      messageHandler, eventHandlerFactory_, logger);
}

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
