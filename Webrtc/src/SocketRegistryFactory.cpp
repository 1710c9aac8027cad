#include "Webrtc/SocketRegistryFactory.h"

namespace tavrin {
namespace webrtc {

SocketRegistryFactory::SocketRegistryFactory(
    const std::shared_ptr<const IWebrtcUdpSocketMessageHandlerFactory>& messageHandlerFactory,
    const std::shared_ptr<const IMessageHandlerManagersFactory>& messageHandlerManagersFactory,
    const std::shared_ptr<const protocol::stun::StunIceHandshakeHandlerFactory>& handshakeHandlerFactory,
    const std::shared_ptr<const protocol::stun::StunPingManagerFactory>& stunPingManagerFactory,
    const std::shared_ptr<const threading::ThreadSafeDispatchingDisposableFactory>& threadSafeDisposableFactory,
    const std::shared_ptr<const os::event::IApplicationStatusChangeNotifier>& applicationStatusNotifier,
    const std::shared_ptr<const threading::IDispatcherFactory>& dispatcherFactory,
    const std::shared_ptr<const protocol::stun::TurnClientFactory>& turnClientFactory)
    : messageHandlerFactory_(messageHandlerFactory),
      messageHandlerManagersFactory_(messageHandlerManagersFactory),
      handshakeHandlerFactory_(handshakeHandlerFactory),
      stunPingManagerFactory_(stunPingManagerFactory),
      threadSafeDisposableFactory_(threadSafeDisposableFactory),
      applicationStatusNotifier_(applicationStatusNotifier),
      dispatcherFactory_(dispatcherFactory),
      turnClientFactory_(turnClientFactory) {}

std::shared_ptr<SocketRegistry> SocketRegistryFactory::CreateSocketRegistry(
    const std::shared_ptr<network::ISocketManager>& socketManager,
    const std::shared_ptr<protocol::stun::StunConnectionCollection>& stunConnectionCollection,
    const std::shared_ptr<protocol::dtls::IDtlsContextManager>& dtlsContextManager,
    const std::shared_ptr<network::ITimerFactory>& timerFactory,
    const std::shared_ptr<const WebrtcManagersBySocketId>& managersBySocketId,
    const std::shared_ptr<const statistics::TimeSeriesBuilderFactory>& timeSeriesBuilderFactory,
    const std::shared_ptr<logging::Logger>& logger) const {
    IMessageHandlerManagersFactory::Managers managers;
    return CreateSocketRegistry(socketManager, stunConnectionCollection, dtlsContextManager, timerFactory,
                                managersBySocketId, timeSeriesBuilderFactory, logger, &managers);
}

std::shared_ptr<SocketRegistry> SocketRegistryFactory::CreateSocketRegistry(
    const std::shared_ptr<network::ISocketManager>& socketManager,
    const std::shared_ptr<protocol::stun::StunConnectionCollection>& stunConnectionCollection,
    const std::shared_ptr<protocol::dtls::IDtlsContextManager>& dtlsContextManager,
    const std::shared_ptr<network::ITimerFactory>& timerFactory,
    const std::shared_ptr<const WebrtcManagersBySocketId>& managersBySocketId,
    const std::shared_ptr<const statistics::TimeSeriesBuilderFactory>& timeSeriesBuilderFactory,
    const std::shared_ptr<logging::Logger>& logger, IMessageHandlerManagersFactory::Managers* managersOut) const {
    IMessageHandlerManagersFactory::Managers& managers = *managersOut;
    managers = messageHandlerManagersFactory_->CreateManagers(stunConnectionCollection, dtlsContextManager,
                                                              timerFactory, timeSeriesBuilderFactory, logger);
    return std::make_shared<SocketRegistry>(
        managers.rtp, managers.rtcp, socketManager, timerFactory, messageHandlerFactory_, handshakeHandlerFactory_,
        managersBySocketId, stunPingManagerFactory_, threadSafeDisposableFactory_, applicationStatusNotifier_,
        dispatcherFactory_, logger, turnClientFactory_, timeSeriesBuilderFactory);
}

}  // namespace webrtc
}  // namespace tavrin
