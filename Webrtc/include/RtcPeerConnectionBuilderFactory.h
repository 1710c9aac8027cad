#pragma once

#include "Webrtc/RtcPeerConnectionBuilder.h"

#include <memory>

namespace tavrin {
namespace webrtc {

// Hands out builders wired to the same collaborators and one shared id generator. Immutable: any
// thread may ask for builders. Always owned by a shared pointer.
class RtcPeerConnectionBuilderFactory : public IRtcPeerConnectionBuilderFactory,
                                        public std::enable_shared_from_this<RtcPeerConnectionBuilderFactory> {
public:
    RtcPeerConnectionBuilderFactory(
        const std::shared_ptr<IRtcPeerConnectionFactory>& connectionFactory,
        const std::shared_ptr<RtcPeerConnectionIdGenerator>& idGenerator,
        const std::shared_ptr<network::IServerProvider>& serverProvider,
        const std::shared_ptr<const RtcPeerConnectionBuilder::SocketManagerFactory>& socketManagerFactory,
        const std::shared_ptr<const protocol::dtls::DtlsContextManagerFactory>& dtlsContextManagerFactory,
        const std::shared_ptr<const WebrtcManagersBySocketIdFactory>& webrtcManagersBySocketIdFactory,
        const std::shared_ptr<const SharedSocketProxyFactory>& sharedSocketProxyFactory,
        const std::shared_ptr<const IceAgentFactory>& iceAgentFactory,
        const std::shared_ptr<disposable::DisposableFactory>& disposableFactory,
        const std::shared_ptr<threading::ThreadSafeDispatchingDisposableFactory>&
            threadSafeDispatchingDisposableFactory,
        const std::shared_ptr<event::EventHandlerFactory>& eventHandlerFactory,
        const std::shared_ptr<threading::IDispatcherFactory>& dispatcherFactory,
        const std::shared_ptr<logging::Logger>& logger)
        : connectionFactory_(connectionFactory),
          idGenerator_(idGenerator),
          serverProvider_(serverProvider),
          socketManagerFactory_(socketManagerFactory),
          dtlsContextManagerFactory_(dtlsContextManagerFactory),
          webrtcManagersBySocketIdFactory_(webrtcManagersBySocketIdFactory),
          sharedSocketProxyFactory_(sharedSocketProxyFactory),
          iceAgentFactory_(iceAgentFactory),
          disposableFactory_(disposableFactory),
          threadSafeDispatchingDisposableFactory_(threadSafeDispatchingDisposableFactory),
          eventHandlerFactory_(eventHandlerFactory),
          dispatcherFactory_(dispatcherFactory),
          logger_(logger) {}

    // A builder without settings.
    std::shared_ptr<IRtcPeerConnectionBuilder> CreatePeerConnectionBuilder() const override {
        return std::make_shared<RtcPeerConnectionBuilder>(
            shared_from_this(), idGenerator_, serverProvider_, connectionFactory_, socketManagerFactory_,
            dtlsContextManagerFactory_, webrtcManagersBySocketIdFactory_, sharedSocketProxyFactory_, iceAgentFactory_,
            disposableFactory_, threadSafeDispatchingDisposableFactory_, eventHandlerFactory_, dispatcherFactory_,
            logger_);
    }

private:
    const std::shared_ptr<IRtcPeerConnectionFactory> connectionFactory_;
    const std::shared_ptr<RtcPeerConnectionIdGenerator> idGenerator_;
    const std::shared_ptr<network::IServerProvider> serverProvider_;
    const std::shared_ptr<const RtcPeerConnectionBuilder::SocketManagerFactory> socketManagerFactory_;
    const std::shared_ptr<const protocol::dtls::DtlsContextManagerFactory> dtlsContextManagerFactory_;
    const std::shared_ptr<const WebrtcManagersBySocketIdFactory> webrtcManagersBySocketIdFactory_;
    const std::shared_ptr<const SharedSocketProxyFactory> sharedSocketProxyFactory_;
    const std::shared_ptr<const IceAgentFactory> iceAgentFactory_;
    const std::shared_ptr<disposable::DisposableFactory> disposableFactory_;
    const std::shared_ptr<threading::ThreadSafeDispatchingDisposableFactory> threadSafeDispatchingDisposableFactory_;
    const std::shared_ptr<event::EventHandlerFactory> eventHandlerFactory_;
    const std::shared_ptr<threading::IDispatcherFactory> dispatcherFactory_;
    const std::shared_ptr<logging::Logger> logger_;
};

}  // namespace webrtc
}  // namespace tavrin
