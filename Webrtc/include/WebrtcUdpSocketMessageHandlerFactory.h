#pragma once

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Environment/ITimeProvider.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Common/Threading/ThreadSafeDispatchingDisposableFactory.h"
#include "Protocol/Stun/Parsing/StunBufferedMessageReaderFactory.h"
#include "Protocol/Stun/StunCandidateFactory.h"
#include "Protocol/Stun/StunConnectionFactory.h"
#include "Protocol/Stun/StunMessageHandlerManager.h"
#include "Webrtc/IWebrtcUdpSocketMessageHandlerFactory.h"

#include <memory>

namespace tavrin {
namespace webrtc {

class WebrtcUdpSocketMessageHandlerFactory : public IWebrtcUdpSocketMessageHandlerFactory {
public:
    WebrtcUdpSocketMessageHandlerFactory(
        const std::shared_ptr<const protocol::stun::StunCandidateFactory>& stunCandidateFactory,
        const std::shared_ptr<const protocol::stun::StunConnectionFactory>& stunConnectionFactory,
        const std::shared_ptr<const protocol::stun::parsing::IStunBufferedMessageReaderFactory>& readerFactory,
        const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
        const std::shared_ptr<const threading::ThreadSafeDispatchingDisposableFactory>& dispatchingDisposableFactory,
        const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
        const std::shared_ptr<environment::ITimeProvider>& timeProvider);

    bool TryCreateWebrtcUdpSocketMessageHandler(const Options& options,
                                                std::shared_ptr<WebrtcUdpSocketMessageHandler>* handler) const override;
    bool TryCreateWebrtcTurnSocketMessageHandler(
        const network::SocketId& socketId,
        const std::shared_ptr<protocol::stun::StunIceHandshakeHandler>& handshakeHandler,
        const std::shared_ptr<protocol::stun::ITurnMessageHandler>& turnMessageHandler,
        const std::shared_ptr<const WebrtcManagersBySocketId>& managers, const std::shared_ptr<logging::Logger>& logger,
        std::shared_ptr<WebrtcTurnSocketMessageHandler>* handler) const override;

private:
    // The socket's STUN handling from its five STUN managers; a host socket has no TURN handler.
    bool TryCreateStunMessageHandlerManager(
        const network::SocketId& socketId,
        const std::shared_ptr<protocol::stun::StunIceHandshakeHandler>& handshakeHandler,
        const std::shared_ptr<protocol::stun::ITurnMessageHandler>& turnMessageHandler,
        const std::shared_ptr<const WebrtcManagersBySocketId>& managers, const std::shared_ptr<logging::Logger>& logger,
        std::shared_ptr<protocol::stun::StunMessageHandlerManager>* manager) const;

    const std::shared_ptr<const protocol::stun::StunCandidateFactory> stunCandidateFactory_;
    const std::shared_ptr<const protocol::stun::StunConnectionFactory> stunConnectionFactory_;
    const std::shared_ptr<const protocol::stun::parsing::IStunBufferedMessageReaderFactory> readerFactory_;
    const std::shared_ptr<const event::EventHandlerFactory> eventHandlerFactory_;
    const std::shared_ptr<const threading::ThreadSafeDispatchingDisposableFactory> dispatchingDisposableFactory_;
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    const std::shared_ptr<environment::ITimeProvider> timeProvider_;
};

}  // namespace webrtc
}  // namespace tavrin
