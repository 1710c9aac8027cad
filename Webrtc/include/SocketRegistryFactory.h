#pragma once

#include "Webrtc/IMessageHandlerManagersFactory.h"
#include "Webrtc/SocketRegistry.h"

#include <memory>

namespace tavrin {
namespace webrtc {

// Makes the socket registry of each peer connection, with the connection's own RTP and RTCP message
// handler managers. Immutable: any thread.
class SocketRegistryFactory {
public:
    SocketRegistryFactory(
        const std::shared_ptr<const IWebrtcUdpSocketMessageHandlerFactory>& messageHandlerFactory,
        const std::shared_ptr<const IMessageHandlerManagersFactory>& messageHandlerManagersFactory,
        const std::shared_ptr<const protocol::stun::StunIceHandshakeHandlerFactory>& handshakeHandlerFactory,
        const std::shared_ptr<const protocol::stun::StunPingManagerFactory>& stunPingManagerFactory,
        const std::shared_ptr<const threading::ThreadSafeDispatchingDisposableFactory>& threadSafeDisposableFactory,
        const std::shared_ptr<const os::event::IApplicationStatusChangeNotifier>& applicationStatusNotifier,
        const std::shared_ptr<const threading::IDispatcherFactory>& dispatcherFactory,
        const std::shared_ptr<const protocol::stun::TurnClientFactory>& turnClientFactory);

    std::shared_ptr<SocketRegistry> CreateSocketRegistry(
        const std::shared_ptr<network::ISocketManager>& socketManager,
        const std::shared_ptr<protocol::stun::StunConnectionCollection>& stunConnectionCollection,
        const std::shared_ptr<protocol::dtls::IDtlsContextManager>& dtlsContextManager,
        const std::shared_ptr<network::ITimerFactory>& timerFactory,
        const std::shared_ptr<const WebrtcManagersBySocketId>& managersBySocketId,
        const std::shared_ptr<const statistics::TimeSeriesBuilderFactory>& timeSeriesBuilderFactory,
        const std::shared_ptr<logging::Logger>& logger) const;
    // The same, handing out the managers the registry was made with.
    std::shared_ptr<SocketRegistry> CreateSocketRegistry(
        const std::shared_ptr<network::ISocketManager>& socketManager,
        const std::shared_ptr<protocol::stun::StunConnectionCollection>& stunConnectionCollection,
        const std::shared_ptr<protocol::dtls::IDtlsContextManager>& dtlsContextManager,
        const std::shared_ptr<network::ITimerFactory>& timerFactory,
        const std::shared_ptr<const WebrtcManagersBySocketId>& managersBySocketId,
        const std::shared_ptr<const statistics::TimeSeriesBuilderFactory>& timeSeriesBuilderFactory,
        const std::shared_ptr<logging::Logger>& logger, IMessageHandlerManagersFactory::Managers* managers) const;

private:
    const std::shared_ptr<const IWebrtcUdpSocketMessageHandlerFactory> messageHandlerFactory_;
    const std::shared_ptr<const IMessageHandlerManagersFactory> messageHandlerManagersFactory_;
    const std::shared_ptr<const protocol::stun::StunIceHandshakeHandlerFactory> handshakeHandlerFactory_;
    const std::shared_ptr<const protocol::stun::StunPingManagerFactory> stunPingManagerFactory_;
    const std::shared_ptr<const threading::ThreadSafeDispatchingDisposableFactory> threadSafeDisposableFactory_;
    const std::shared_ptr<const os::event::IApplicationStatusChangeNotifier> applicationStatusNotifier_;
    const std::shared_ptr<const threading::IDispatcherFactory> dispatcherFactory_;
    const std::shared_ptr<const protocol::stun::TurnClientFactory> turnClientFactory_;
};

}  // namespace webrtc
}  // namespace tavrin
