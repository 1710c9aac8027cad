/*
 * Builds the read handlers for host sockets and for TURN-relayed sockets out of managers
 * registered beforehand under a socket id. Both public methods rely on
 * TryCreateStunMessageHandlerManager for the STUN part; the host variant also needs a DTLS
 * manager. The lookups come first and the output pointer is assigned last, so a failed call
 * returns false and leaves the caller's pointer as it was. The factory registers nothing itself,
 * so the managers have to be in place before it is called.
 */
#include "Webrtc/WebrtcUdpSocketMessageHandlerFactory.h"

#include "WebrtcTurnSocketMessageHandler.h"
#include "WebrtcUdpSocketMessageHandler.h"

#include "Common/System/TavrinDebugAssert.h"
#include "Protocol/Stun/StunMessageHandlerFactory.h"

namespace tavrin {
namespace webrtc {

using protocol::stun::StunLocalRemoteType;

// These collaborators are shared by the handlers this factory makes; whatever belongs to one
// socket or connection arrives with each create call instead.
WebrtcUdpSocketMessageHandlerFactory::WebrtcUdpSocketMessageHandlerFactory(
    const std::shared_ptr<const protocol::stun::StunCandidateFactory>& stunCandidateFactory,
    const std::shared_ptr<const protocol::stun::StunConnectionFactory>& stunConnectionFactory,
    const std::shared_ptr<const protocol::stun::parsing::IStunBufferedMessageReaderFactory>& readerFactory,
    const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
    const std::shared_ptr<const threading::ThreadSafeDispatchingDisposableFactory>& dispatchingDisposableFactory,
    const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
    const std::shared_ptr<environment::ITimeProvider>& timeProvider)
    : stunCandidateFactory_(stunCandidateFactory),
      stunConnectionFactory_(stunConnectionFactory),
      readerFactory_(readerFactory),
      eventHandlerFactory_(eventHandlerFactory),
      dispatchingDisposableFactory_(dispatchingDisposableFactory),
      disposableFactory_(disposableFactory),
      timeProvider_(timeProvider) {}

// Needs a DTLS manager and the full set of STUN managers under options.socketId. The RTP and RTCP
// managers, the dispatcher and the filter come ready-made in the options and are passed on without
// a check here.
bool WebrtcUdpSocketMessageHandlerFactory::TryCreateWebrtcUdpSocketMessageHandler(
    const Options& options, std::shared_ptr<WebrtcUdpSocketMessageHandler>* handler) const {
    std::shared_ptr<protocol::dtls::IDtlsMessageHandlerManager> dtlsManager;
    // A missing manager means the caller's set-up order is wrong, hence the assertion. The return
    // after it still gives the caller a plain failure where execution continues past the
    // assertion.
    if (!options.managersBySocketId->dtlsMessageHandlerManagersBySocketId->TryGetManager(options.socketId,
                                                                                         &dtlsManager)) {
        TAVRIN_DEBUG_ASSERT(false, "Unable to find a DtlsMessageHandlerManager for [" << options.socketId << "]");
        return false;
    }
    std::shared_ptr<protocol::stun::StunMessageHandlerManager> stunManager;
    // The null argument is the TURN message handler: the STUN chain of a host socket is built
    // without one.
    if (!TryCreateStunMessageHandlerManager(options.socketId, options.stunIceHandshakeHandler, nullptr,
                                            options.managersBySocketId, options.logger, &stunManager)) {
        TAVRIN_DEBUG_ASSERT(false, "Unable to create StunMessageHandlerManager");
        return false;
    }
    *handler = std::make_shared<WebrtcUdpSocketMessageHandler>(
        options.dispatcher, options.ipAddressFilter, stunManager, dtlsManager, options.rtpMessageHandlerManager,
        options.rtcpMessageHandlerManager, timeProvider_, options.logger);
    return true;
}

// No DTLS, RTP or RTCP manager is asked for, since this handler passes what it reads to TURN and
// STUN alone. The same TURN message handler is given to the STUN chain and to the socket handler,
// so both work with one object.
bool WebrtcUdpSocketMessageHandlerFactory::TryCreateWebrtcTurnSocketMessageHandler(
    const network::SocketId& socketId, const std::shared_ptr<protocol::stun::StunIceHandshakeHandler>& handshakeHandler,
    const std::shared_ptr<protocol::stun::ITurnMessageHandler>& turnMessageHandler,
    const std::shared_ptr<const WebrtcManagersBySocketId>& managers, const std::shared_ptr<logging::Logger>& logger,
    std::shared_ptr<WebrtcTurnSocketMessageHandler>* handler) const {
    std::shared_ptr<protocol::stun::StunMessageHandlerManager> stunManager;
    // There is no assertion here because the helper has already raised one that names the missing
    // manager and the socket id.
    if (!TryCreateStunMessageHandlerManager(socketId, handshakeHandler, turnMessageHandler, managers, logger,
                                            &stunManager)) {
        return false;
    }
    *handler = std::make_shared<WebrtcTurnSocketMessageHandler>(stunManager, turnMessageHandler, timeProvider_, logger);
    return true;
}

// Makes five lookups under one socket id and stops at the first that fails. Nothing is constructed
// until the last has succeeded, so there is nothing to undo on the way out.
bool WebrtcUdpSocketMessageHandlerFactory::TryCreateStunMessageHandlerManager(
    const network::SocketId& socketId, const std::shared_ptr<protocol::stun::StunIceHandshakeHandler>& handshakeHandler,
    const std::shared_ptr<protocol::stun::ITurnMessageHandler>& turnMessageHandler,
    const std::shared_ptr<const WebrtcManagersBySocketId>& managers, const std::shared_ptr<logging::Logger>& logger,
    std::shared_ptr<protocol::stun::StunMessageHandlerManager>* manager) const {
    // Local and remote passwords live in one registry and are told apart by the second key. Mixing
    // up the two would still compile, as both have the same type, so keep their order in the calls
    // below.
    std::shared_ptr<protocol::stun::StunPasswordManager> localPasswords;
    if (!managers->stunPasswordManagersBySocketId->TryGetPasswordManager(socketId, StunLocalRemoteType::kLocal,
                                                                         &localPasswords)) {
        TAVRIN_DEBUG_ASSERT(false, "Unable to find a local StunPasswordManager for [" << socketId << "]");
        return false;
    }
    std::shared_ptr<protocol::stun::StunPasswordManager> remotePasswords;
    if (!managers->stunPasswordManagersBySocketId->TryGetPasswordManager(socketId, StunLocalRemoteType::kRemote,
                                                                         &remotePasswords)) {
        TAVRIN_DEBUG_ASSERT(false, "Unable to find a remote StunPasswordManager for [" << socketId << "]");
        return false;
    }
    std::shared_ptr<protocol::stun::StunConnectionCandidateManager> candidateManager;
    if (!managers->stunConnectionCandidateManagersBySocketId->TryGetManager(socketId, &candidateManager)) {
        TAVRIN_DEBUG_ASSERT(false, "Unable to find a StunConnectionCandidateManager for [" << socketId << "]");
        return false;
    }
    std::shared_ptr<protocol::stun::StunConnectionManager> connectionManager;
    if (!managers->stunConnectionManagersBySocketId->TryGetManager(socketId, &connectionManager)) {
        TAVRIN_DEBUG_ASSERT(false, "Unable to find a StunConnectionManager for [" << socketId << "]");
        return false;
    }
    std::shared_ptr<protocol::stun::StunServerManager> serverManager;
    if (!managers->stunServerManagersBySocketId->TryGetManager(socketId, &serverManager)) {
        TAVRIN_DEBUG_ASSERT(false, "Unable to find a StunServerManager for [" << socketId << "]");
        return false;
    }
    // The password managers and the candidate manager go both into this factory and into the
    // manager built from it. They have to be the same instances, so that the manager and the
    // handlers it gets from the factory see one state for the socket.
    const auto handlerFactory = std::make_shared<protocol::stun::StunMessageHandlerFactory>(
        handshakeHandler, turnMessageHandler, connectionManager, candidateManager, serverManager, localPasswords,
        remotePasswords, stunCandidateFactory_, stunConnectionFactory_, timeProvider_, eventHandlerFactory_,
        dispatchingDisposableFactory_, disposableFactory_, logger);
    *manager = std::make_shared<protocol::stun::StunMessageHandlerManager>(
        handlerFactory, localPasswords, remotePasswords, candidateManager, readerFactory_, disposableFactory_, logger);
    return true;
}

}  // namespace webrtc
}  // namespace tavrin
