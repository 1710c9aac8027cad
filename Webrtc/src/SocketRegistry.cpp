/*
 * Connects sockets to the STUN, TURN, RTP and RTCP handling of a peer connection and ties that
 * wiring to the lifetime of its SDP media sections. A direct socket is set up in one pass; a TURN
 * socket first gets a TURN client, whose listener later sets up a relayed socket for a confirmed
 * permission. Both paths share the helpers that build the STUN ping manager and attach the read
 * handler. Connection, candidate and server managers are looked up by socket id and not created
 * here, so they must be in the tables beforehand. Registrations are disposable handles, and the
 * media sections receive clones of them.
 */
#include "Webrtc/SocketRegistry.h"

#include "SharedSocketProxy.h"
#include "WebrtcTurnSocketMessageHandler.h"
#include "WebrtcUdpSocketMessageHandler.h"

#include "Common/Disposable/DisposableWrapper.h"
#include "Common/Disposable/NullDisposable.h"
#include "Common/Logging/LogStatement.h"
#include "Common/Network/NetworkConnectionType.h"
#include "Common/System/Checks.h"
#include "Protocol/Sdp/SdpAccessHelper.h"
#include "Protocol/Sdp/SdpStringEnum.h"
#include "Protocol/Sdp/XReliableTransportValueType.h"
#include "Protocol/Stun/TurnPingManagersBySocketId.h"
#include "Webrtc/TurnOptions.h"

#include <string>

namespace tavrin {
namespace webrtc {

namespace {

// Keeps a STUN ping manager that no table holds for as long as a clone of its wrapper lives.
struct KeptPingManager final : disposable::IWrappableInDisposable {
    explicit KeptPingManager(std::shared_ptr<protocol::stun::StunPingManager> manager) : manager(std::move(manager)) {}
    // Held for its reference count alone; nothing reads it.
    const std::shared_ptr<protocol::stun::StunPingManager> manager;
};

}  // namespace

using protocol::sdp::SdpAccessHelper;
using protocol::sdp::SdpAttributeValueType;
using protocol::sdp::XReliableTransportValueType;

// Stores the collaborators and does no other work. The TURN client factory may be null: direct
// sockets do not use it, and TryRegisterSocketForTurn checks it before anything else.
SocketRegistry::SocketRegistry(
    const std::shared_ptr<IRtpMessageHandlerManager>& rtpMessageHandlerManager,
    const std::shared_ptr<IRtcpMessageHandlerManager>& rtcpMessageHandlerManager,
    const std::shared_ptr<network::ISocketManager>& socketManager,
    const std::shared_ptr<network::ITimerFactory>& timerFactory,
    const std::shared_ptr<const IWebrtcUdpSocketMessageHandlerFactory>& messageHandlerFactory,
    const std::shared_ptr<const protocol::stun::StunIceHandshakeHandlerFactory>& handshakeHandlerFactory,
    const std::shared_ptr<const WebrtcManagersBySocketId>& managersBySocketId,
    const std::shared_ptr<const protocol::stun::StunPingManagerFactory>& stunPingManagerFactory,
    const std::shared_ptr<const threading::ThreadSafeDispatchingDisposableFactory>& threadSafeDisposableFactory,
    const std::shared_ptr<const os::event::IApplicationStatusChangeNotifier>& applicationStatusNotifier,
    const std::shared_ptr<const threading::IDispatcherFactory>& dispatcherFactory,
    const std::shared_ptr<logging::Logger>& logger,
    const std::shared_ptr<const protocol::stun::TurnClientFactory>& turnClientFactory,
    const std::shared_ptr<const statistics::TimeSeriesBuilderFactory>& timeSeriesBuilderFactory)
    : rtpMessageHandlerManager_(rtpMessageHandlerManager),
      rtcpMessageHandlerManager_(rtcpMessageHandlerManager),
      socketManager_(socketManager),
      timerFactory_(timerFactory),
      messageHandlerFactory_(messageHandlerFactory),
      handshakeHandlerFactory_(handshakeHandlerFactory),
      managersBySocketId_(managersBySocketId),
      stunPingManagerFactory_(stunPingManagerFactory),
      threadSafeDisposableFactory_(threadSafeDisposableFactory),
      applicationStatusNotifier_(applicationStatusNotifier),
      dispatcherFactory_(dispatcherFactory),
      logger_(logger),
      turnClientFactory_(turnClientFactory),
      timeSeriesBuilderFactory_(timeSeriesBuilderFactory) {}

// The choice about pinging is made once from the whole list of sections, before any table is
// touched, and then passed down. A failed setup returns false besides raising the debug assertion,
// so the caller must still check the result.
bool SocketRegistry::TryRegisterSocket(
    const std::shared_ptr<const statistics::TimeSeriesBuilderFactory>& timeSeriesBuilderFactory,
    const std::shared_ptr<const network::IIpAddressFilter>& ipAddressFilter,
    const std::shared_ptr<SharedSocketProxy>& sharedSocketProxy,
    const std::shared_ptr<network::ISocketReaderWriter>& socket,
    const std::vector<std::shared_ptr<protocol::sdp::SdpMedia>>& medias) const {
    const bool stunPingingEnabled = IsStunPingingEnabled(medias);
    const bool result = TrySetupSocket(stunPingingEnabled, socket, ipAddressFilter, sharedSocketProxy,
                                       timeSeriesBuilderFactory, medias);
    if (!result) {
        TAVRIN_DEBUG_ASSERT(false, "Failed to setup socket [" << *socket << "]");
    }
    return result;
}

// The sections share one socket, so a single section that rules pinging out does so for all of
// them. With three sections of which the second forces traffic through TURN, the loop returns
// false there and does not look at the third. An empty list gives true.
bool SocketRegistry::IsStunPingingEnabled(const std::vector<std::shared_ptr<protocol::sdp::SdpMedia>>& medias) const {
    for (const auto& media : medias) {
        if (SdpAccessHelper::ContainsAttributeLinesInMediaOrParent(media,
                                                                   SdpAttributeValueType::kXForceTrafficThroughTurn)) {
            TAVRIN_LOG(logger_, Info)
                << "Disabling STUN pinging because we found SDP attribute to force traffic through turn: " << *media;
            return false;
        }
        // Being on WiFi is not enough by itself: the TURN option must be set as well. The type is
        // read anew for each section reached, so a network change during the loop can affect the
        // later ones.
        const auto networkType = applicationStatusNotifier_->GetCurrentNetworkConnectionType();
        if (networkType == network::NetworkConnectionType::WiFi && TurnOptions::ForceTurnWhenOnWiFi()) {
            TAVRIN_LOG(logger_, Info) << "Disabling STUN pinging because of current network connection type ["
                                      << networkType << "]: " << *media;
            return false;
        }
        // Starts out as kUnknown, and the comparison below runs only after a successful lookup. A
        // section without the attribute, or with a value other than kForce, therefore leaves
        // pinging enabled.
        protocol::sdp::SdpStringEnum<XReliableTransportValueType> reliableTransport(
            "unknown", XReliableTransportValueType::kUnknown);
        if (SdpAccessHelper::TryGetGenericSingleFromMediaOrParent(media, SdpAttributeValueType::kXReliableTransport,
                                                                  &reliableTransport) &&
            reliableTransport.GetValue() == XReliableTransportValueType::kForce) {
            TAVRIN_LOG(logger_, Info) << "Disabling STUN pinging because we found SDP attribute with value ["
                                      << "force"
                                      << "] to force reliable transport: " << *media;
            return false;
        }
    }
    return true;
}

// Runs the steps that can fail first and hands out clones at the end, so a false result leaves
// nothing attached to the media sections. The same socket serves as lookup key, as writer for
// pings and as source of reads, roles that the TURN path splits between two sockets.
bool SocketRegistry::TrySetupSocket(
    bool stunPingingEnabled, const std::shared_ptr<network::ISocketReaderWriter>& socket,
    const std::shared_ptr<const network::IIpAddressFilter>& ipAddressFilter,
    const std::shared_ptr<SharedSocketProxy>& sharedSocketProxy,
    const std::shared_ptr<const statistics::TimeSeriesBuilderFactory>& timeSeriesBuilderFactory,
    const std::vector<std::shared_ptr<protocol::sdp::SdpMedia>>& medias) const {
    const network::SocketId& socketId = socket->GetSocketId();
    const auto& passwords = managersBySocketId_->stunPasswordManagersBySocketId;

    // Handles made before a failure are destroyed on the way out, which removes what they added.
    std::unique_ptr<disposable::IDisposable> passwordRegistration;
    // An id that already has password managers keeps them, and this call then has nothing to
    // remove. The null object stands in for the handle so that the cloning below needs no check
    // for null.
    if (!passwords->ContainsPasswordManagersForSocketId(socketId)) {
        passwordRegistration = passwords->AddPasswordManagers(socketId);
    } else {
        passwordRegistration = std::make_unique<disposable::NullDisposable>();
    }

    // One handshake handler goes to both the message handler and, if one is created here, the ping
    // manager, so sending pings and reading datagrams work with the same handshake object.
    const auto handshakeHandler = handshakeHandlerFactory_->CreateStunIceHandshakeHandler(logger_);

    std::unique_ptr<disposable::IDisposable> pingRegistration;
    // Adds a manager only when pinging is enabled and the id has none yet. In the other cases,
    // pinging disabled or a manager already present, the handle is a null object and dropping it
    // leaves the table as it was.
    if (stunPingingEnabled &&
        !managersBySocketId_->stunPingManagersBySocketId->ContainsPingManagerForSocketId(socketId)) {
        std::shared_ptr<protocol::stun::StunPingManager> pingManager;
        if (!TryCreateStunPingManager(timeSeriesBuilderFactory, socket, socket, handshakeHandler, &pingManager)) {
            TAVRIN_DEBUG_ASSERT(false, "Unable to create STUN ping manager for socket [" << *socket << "]");
            return false;
        }
        pingRegistration = managersBySocketId_->stunPingManagersBySocketId->AddPingManager(socketId, pingManager);
    } else {
        pingRegistration = std::make_unique<disposable::NullDisposable>();
    }
    // Pairs the removal with the socket's dispatcher, since the media sections that end up holding
    // the clones may let go of them from elsewhere. This must happen before cloning, so that the
    // clones carry the pairing too.
    pingRegistration = threadSafeDisposableFactory_->CreateThreadSafeDisposable(
        std::move(pingRegistration), std::static_pointer_cast<threading::IDispatcher>(socket));

    std::shared_ptr<protocol::stun::StunConnectionManager> connectionManager;
    std::shared_ptr<protocol::stun::StunConnectionCandidateManager> candidateManager;
    std::shared_ptr<protocol::stun::StunServerManager> serverManager;
    // A ping manager created above has already needed these three lookups, so this check matters
    // chiefly when pinging is disabled or the id had a manager before. The first miss ends the
    // chain, and the assertion is left to TryRegisterSocket.
    if (!managersBySocketId_->stunConnectionManagersBySocketId->TryGetManager(socketId, &connectionManager) ||
        !managersBySocketId_->stunConnectionCandidateManagersBySocketId->TryGetManager(socketId, &candidateManager) ||
        !managersBySocketId_->stunServerManagersBySocketId->TryGetManager(socketId, &serverManager)) {
        return false;
    }

    std::string username;
    // The first section speaks for the whole list, and the socket is registered under one user
    // name. The guard is needed because front() on an empty vector is undefined behaviour.
    if (!medias.empty()) {
        SdpAccessHelper::TryGetUsername(medias.front(), &username);
    }

    const auto threadSafeSocket =
        dispatcherFactory_->EnsureThreadSafety(std::static_pointer_cast<threading::IDispatcher>(socket));

    std::unique_ptr<disposable::IDisposable> handlerRegistration;
    std::unique_ptr<disposable::IDisposable> readRegistration;
    // Reading is attached only after the manager lookups have succeeded, so a missing manager
    // cannot leave a read handler behind on the socket.
    if (!TryAttachMessageHandler(socket, socket, threadSafeSocket, ipAddressFilter, handshakeHandler,
                                 &handlerRegistration, &readRegistration)) {
        return false;
    }

    // No step from here on returns false, so the socket manager learns of the socket only once its
    // setup is certain to complete.
    auto socketManagerRegistration = threadSafeDisposableFactory_->CreateThreadSafeDisposable(
        socketManager_->AddSocket(socket), std::static_pointer_cast<threading::IDispatcher>(socket));

    std::shared_ptr<protocol::stun::StunPasswordManager> localPasswordManager;
    // The result needs no check of its own because the password managers for this id were found or
    // added at the top of the method.
    passwords->TryGetPasswordManager(socketId, protocol::stun::StunLocalRemoteType::kLocal, &localPasswordManager);
    // Gives the demultiplexer the user name together with the managers of this connection, which
    // is what lets it tell this share of the port from the others. The handle is paired with the
    // thread-safe dispatcher, as the message handler's is.
    auto usernameRegistration = threadSafeDisposableFactory_->CreateThreadSafeDisposable(
        sharedSocketProxy->GetDemultiplexer()->AddStunUsername(username, connectionManager, candidateManager,
                                                               serverManager, localPasswordManager),
        threadSafeSocket);

    // Each section receives six clones, so two sections hold twelve, and the loss of one section
    // still leaves a full set of six with the other. The local originals end with this method; for
    // an empty list no clones exist to outlast them.
    for (const auto& media : medias) {
        media->AddDisposableRegistration(socketManagerRegistration->Clone());
        media->AddDisposableRegistration(passwordRegistration->Clone());
        media->AddDisposableRegistration(handlerRegistration->Clone());
        media->AddDisposableRegistration(usernameRegistration->Clone());
        media->AddDisposableRegistration(readRegistration->Clone());
        media->AddDisposableRegistration(pingRegistration->Clone());
    }

    // The handshake handler also holds the password registration, so the passwords do not depend
    // on the media sections alone. The move has to follow the loop: it leaves the local pointer
    // null, and Clone could no longer be called on it.
    handshakeHandler->AddDisposable(std::move(passwordRegistration));
    return true;
}

// Separates the socket whose id selects the managers from the socket that delivers the data. A
// direct socket is passed for both; for a relayed one, datagrams read from the relay are handled
// under the id of the connection socket. The two output pointers must not be null and are written
// only on success, so on failure the caller's handles stay empty.
bool SocketRegistry::TryAttachMessageHandler(
    const std::shared_ptr<network::ISocketReaderWriter>& connectionSocket,
    const std::shared_ptr<network::ISocketReaderWriter>& readSocket,
    const std::shared_ptr<threading::ThreadsafeDispatcher>& threadSafeSocket,
    const std::shared_ptr<const network::IIpAddressFilter>& ipAddressFilter,
    const std::shared_ptr<protocol::stun::StunIceHandshakeHandler>& handshakeHandler,
    std::unique_ptr<disposable::IDisposable>* handlerRegistration,
    std::unique_ptr<disposable::IDisposable>* readRegistration) const {
    IWebrtcUdpSocketMessageHandlerFactory::Options options{
        connectionSocket->GetSocketId(), threadSafeSocket,           ipAddressFilter,     handshakeHandler,
        rtpMessageHandlerManager_,       rtcpMessageHandlerManager_, managersBySocketId_, logger_};
    std::shared_ptr<WebrtcUdpSocketMessageHandler> messageHandler;
    if (!messageHandlerFactory_->TryCreateWebrtcUdpSocketMessageHandler(options, &messageHandler)) {
        TAVRIN_DEBUG_ASSERT(false, "Failed to create WebrtcUdpSocketMessageHandler for [" << *connectionSocket << "]");
        return false;
    }
    *handlerRegistration = threadSafeDisposableFactory_->CreateThreadSafeDisposable(
        std::make_unique<disposable::DisposableWrapper<>>(
            std::static_pointer_cast<disposable::IWrappableInDisposable>(messageHandler)),
        threadSafeSocket);
    // The wrapper in handlerRegistration owns the handler, and the read callback merely observes
    // it. Dropping the last wrapper thus ends the handling even if a read registration is still
    // held. A strong capture could also let the socket and the handler keep each other alive, as
    // the handler is created with a dispatcher made from a socket.
    const std::weak_ptr<WebrtcUdpSocketMessageHandler> weakHandler = messageHandler;
    *readRegistration = readSocket->RegisterReadEventHandler(
        [weakHandler](const std::shared_ptr<network::ISocketReaderWriter>& socket, memory::Buffer2&& data,
                      const std::shared_ptr<network::SenderReceiverSocketAddressPair>& addressPair) {
            const auto handler = weakHandler.lock();
            // False reports that the handler is gone. The check comes before the move, so the
            // buffer is still untouched at this point.
            if (!handler) {
                return false;
            }
            // The buffer is given away here, so the callback answers true whatever TryHandleRead
            // makes of the data.
            handler->TryHandleRead(socket, std::move(data), addressPair);
            return true;
        });
    return true;
}

// The tables are searched by the id of lookupSocket, while the manager is given writerSocket for
// its output. This lets pings of a relayed path use the connection's candidates yet leave through
// the relay. The result is not added to a table: the caller must do that or keep it alive by other
// means. The output is written only after all three lookups succeed.
bool SocketRegistry::TryCreateStunPingManager(
    const std::shared_ptr<const statistics::TimeSeriesBuilderFactory>& timeSeriesBuilderFactory,
    const std::shared_ptr<network::ISocketReaderWriter>& lookupSocket,
    const std::shared_ptr<network::ISocketReaderWriter>& writerSocket,
    const std::shared_ptr<protocol::stun::StunIceHandshakeHandler>& handshakeHandler,
    std::shared_ptr<protocol::stun::StunPingManager>* pingManager) const {
    const network::SocketId& socketId = lookupSocket->GetSocketId();
    std::shared_ptr<protocol::stun::StunConnectionCandidateManager> candidateManager;
    if (!managersBySocketId_->stunConnectionCandidateManagersBySocketId->TryGetManager(socketId, &candidateManager)) {
        TAVRIN_DEBUG_ASSERT(false, "Unable to get StunConnectionCandidateManager for [" << *lookupSocket << "]");
        return false;
    }
    std::shared_ptr<protocol::stun::StunConnectionManager> connectionManager;
    if (!managersBySocketId_->stunConnectionManagersBySocketId->TryGetManager(socketId, &connectionManager)) {
        TAVRIN_DEBUG_ASSERT(false, "Unable to get StunConnectionManager for [" << *lookupSocket << "]");
        return false;
    }
    std::shared_ptr<protocol::stun::StunServerManager> serverManager;
    if (!managersBySocketId_->stunServerManagersBySocketId->TryGetManager(socketId, &serverManager)) {
        TAVRIN_DEBUG_ASSERT(false, "Unable to get StunServerManager for [" << *lookupSocket << "]");
        return false;
    }
    *pingManager = stunPingManagerFactory_->CreateStunPingManager(writerSocket, timerFactory_, handshakeHandler,
                                                                  candidateManager, connectionManager, serverManager,
                                                                  timeSeriesBuilderFactory, logger_);
    return true;
}

// Returns true once the TURN client and its read handler are in place; relayed sockets come later
// through the listener, and their failures do not reach this result. Two ids are in play:
// candidates and TURN servers are found under the connection socket, while allocations, TURN
// connections and permissions are found under the TURN socket. Swapping the ids would make the
// lookups search for the wrong socket.
bool SocketRegistry::TryRegisterSocketForTurn(
    const std::shared_ptr<const statistics::TimeSeriesBuilderFactory>& timeSeriesBuilderFactory,
    const std::shared_ptr<network::ISocketReaderWriter>& connectionSocket,
    const std::shared_ptr<network::ISocketReaderWriter>& turnSocket,
    const std::shared_ptr<protocol::stun::TurnServer>& turnServer,
    const std::shared_ptr<const network::IIpAddressFilter>& ipAddressFilter,
    const std::vector<std::weak_ptr<protocol::sdp::SdpMedia>>& medias) const {
    if (!turnClientFactory_) {
        TAVRIN_DEBUG_ASSERT(false, "No TURN client for [" << *turnSocket << "]");
        return false;
    }
    const network::SocketId& connectionId = connectionSocket->GetSocketId();
    const network::SocketId& turnId = turnSocket->GetSocketId();
    const auto handshakeHandler = handshakeHandlerFactory_->CreateStunIceHandshakeHandler(logger_);
    std::shared_ptr<protocol::stun::StunConnectionCandidateManager> candidateManager;
    if (!managersBySocketId_->stunConnectionCandidateManagersBySocketId->TryGetManager(connectionId,
                                                                                       &candidateManager)) {
        TAVRIN_DEBUG_ASSERT(false, "Unable to find a StunConnectionCandidateManager for [" << *connectionSocket << "]");
        return false;
    }
    std::shared_ptr<protocol::stun::TurnServerManager> serverManager;
    if (!managersBySocketId_->turnServerManagersBySocketId->TryGetManager(connectionId, &serverManager)) {
        TAVRIN_DEBUG_ASSERT(false, "Unable to find a TurnServerManager for [" << *connectionSocket << "]");
        return false;
    }
    std::shared_ptr<protocol::stun::TurnAllocationManager> allocationManager;
    // From here on the lookups use the TURN socket's id, as allocations, connections and
    // permissions belong to the link with the TURN server.
    if (!managersBySocketId_->turnAllocationManagersBySocketId->TryGetManager(turnId, &allocationManager)) {
        TAVRIN_DEBUG_ASSERT(false, "Unable to get TurnAllocationManager for [" << *turnSocket << "]");
        return false;
    }
    std::shared_ptr<protocol::stun::TurnConnectionManager> connectionManager;
    if (!managersBySocketId_->turnConnectionManagersBySocketId->TryGetManager(turnId, &connectionManager)) {
        TAVRIN_DEBUG_ASSERT(false, "Unable to get TurnConnectionManager for [" << *turnSocket << "]");
        return false;
    }
    std::shared_ptr<protocol::stun::TurnPermissionManager> permissionManager;
    if (!managersBySocketId_->turnPermissionManagersBySocketId->TryGetManager(turnId, &permissionManager)) {
        TAVRIN_DEBUG_ASSERT(false, "Unable to get TurnPermissionManager for [" << *turnSocket << "]");
        return false;
    }

    // Each confirmed permission: a relayed socket, set up on the connection socket's dispatcher with the
    // media sections alive then. The listener holds the registry and the media sections weakly.
    const std::weak_ptr<const SocketRegistry> weakSelf = weak_from_this();
    // Held weakly because the listener is handed to the TURN client and may outlive the
    // connection; a strong reference would keep the socket alive for as long as the listener
    // exists.
    const std::weak_ptr<network::ISocketReaderWriter> weakConnectionSocket = connectionSocket;
    const auto onRelayedSocket = [weakSelf, weakConnectionSocket, ipAddressFilter, timeSeriesBuilderFactory,
                                  medias](const std::shared_ptr<network::ISocketReaderWriter>& relayed) {
        // Without a connection socket there is no dispatcher to run the setup on, so the relayed
        // socket is passed over without an assertion.
        const auto connection = weakConnectionSocket.lock();
        if (!connection) {
            return;
        }
        // Sections are locked now, not when the task runs, so those alive at this moment stay
        // alive until the setup is done. If one of three has expired, the list holds the other
        // two. If all have, it is empty and the setup still runs.
        std::vector<std::shared_ptr<protocol::sdp::SdpMedia>> live;
        for (const auto& weak : medias) {
            if (auto media = weak.lock()) {
                live.push_back(std::move(media));
            }
        }
        // The task owns the connection, the relayed socket and the live sections, so none of them
        // can vanish while it waits in the queue. Only the registry stays weak.
        connection->Dispatch(
            [weakSelf, connection, relayed, ipAddressFilter, timeSeriesBuilderFactory, live] {
                // Empty if the registry has been destroyed meanwhile, and also if it was not owned
                // by a shared_ptr when weak_from_this was called. In both cases the relayed socket
                // is left without setup.
                const auto self = weakSelf.lock();
                if (!self) {
                    return;
                }
                // There is no caller left to return a result to, so a failure shows up in the
                // assertion alone.
                if (!self->TrySetupSocketForTurn(connection, relayed, ipAddressFilter, timeSeriesBuilderFactory,
                                                 live)) {
                    TAVRIN_DEBUG_ASSERT(false, "Unable to setup socket [" << *connection << "]");
                }
            },
            "SocketRegistry::TrySetupSocketForTurn");
    };
    // Filled by the factory with the parts used below: the ping manager, the message handler, and
    // the permission registration that the media sections keep.
    protocol::stun::TurnClientFactory::TurnSocketClient client;
    if (!turnClientFactory_->TryCreateTurnSocketClient(connectionSocket, turnSocket, turnServer, timerFactory_,
                                                       serverManager, allocationManager, connectionManager,
                                                       permissionManager, candidateManager, onRelayedSocket, &client)) {
        TAVRIN_DEBUG_ASSERT(false, "Unable to create TurnMessageHandler for [" << *turnSocket << "]");
        return false;
    }
    // The handle stays local until the loop at the end, so a failure to create the message handler
    // removes the ping manager again on the way out.
    auto pingRegistration = managersBySocketId_->turnPingManagersBySocketId->AddPingManager(turnId, client.pingManager);

    std::shared_ptr<WebrtcTurnSocketMessageHandler> messageHandler;
    // The handler receives the connection's id although it reads from the TURN socket, and it
    // wraps the TURN client's own message handler.
    if (!messageHandlerFactory_->TryCreateWebrtcTurnSocketMessageHandler(
            connectionId, handshakeHandler, client.messageHandler, managersBySocketId_, logger_, &messageHandler)) {
        TAVRIN_DEBUG_ASSERT(false, "Unable to create WebrtcTurnSocketMessageHandler for [" << *connectionSocket << "]");
        return false;
    }
    // The wrappers given to the media sections own this handler. When the last of them is gone,
    // lock() fails and the callback returns false without touching the buffer.
    const std::weak_ptr<WebrtcTurnSocketMessageHandler> weakHandler = messageHandler;
    auto readRegistration = turnSocket->RegisterReadEventHandler(
        [weakHandler](const std::shared_ptr<network::ISocketReaderWriter>& readSocket, memory::Buffer2&& data,
                      const std::shared_ptr<network::SenderReceiverSocketAddressPair>& addressPair) {
            const auto handler = weakHandler.lock();
            if (!handler) {
                return false;
            }
            handler->TryHandleRead(readSocket, std::move(data), addressPair);
            return true;
        });
    // Expired sections are skipped, and each live one gets four handles. If none is alive, the
    // handler and the local registrations end when this method returns, even though it returns
    // true.
    for (const auto& weak : medias) {
        const auto media = weak.lock();
        if (!media) {
            continue;
        }
        // A fresh wrapper is built for each section, all around the same shared handler, so the
        // handler lives until the last section lets its wrapper go.
        media->AddDisposableRegistration(std::make_unique<disposable::DisposableWrapper<>>(
            std::static_pointer_cast<disposable::IWrappableInDisposable>(messageHandler)));
        media->AddDisposableRegistration(readRegistration->Clone());
        media->AddDisposableRegistration(pingRegistration->Clone());
        media->AddDisposableRegistration(client.permissionRegistration->Clone());
    }
    return true;
}

// The counterpart of TrySetupSocket for a relayed socket, called on the connection socket's
// dispatcher. It registers no user name with the demultiplexer and has no switch for pinging, so a
// ping manager is a condition of success. Passwords and the ping table go by the relayed id, while
// candidate, connection and server managers come from the connection socket.
bool SocketRegistry::TrySetupSocketForTurn(
    const std::shared_ptr<network::ISocketReaderWriter>& connectionSocket,
    const std::shared_ptr<network::ISocketReaderWriter>& relayedSocket,
    const std::shared_ptr<const network::IIpAddressFilter>& ipAddressFilter,
    const std::shared_ptr<const statistics::TimeSeriesBuilderFactory>& timeSeriesBuilderFactory,
    const std::vector<std::shared_ptr<protocol::sdp::SdpMedia>>& medias) const {
    const network::SocketId& relayedId = relayedSocket->GetSocketId();
    const auto relayedDispatcher = std::static_pointer_cast<threading::IDispatcher>(relayedSocket);
    // Unlike the direct path, the socket is added before the steps that can fail. The local handle
    // makes up for that: an early return destroys it, and the socket is taken out again.
    auto socketManagerRegistration = threadSafeDisposableFactory_->CreateThreadSafeDisposable(
        socketManager_->AddSocket(relayedSocket), relayedDispatcher);

    const auto& passwords = managersBySocketId_->stunPasswordManagersBySocketId;
    std::unique_ptr<disposable::IDisposable> passwordRegistration;
    // Relayed sockets of one TURN socket share its id, so the first permission adds the password
    // managers, and a later one finds them present and takes the null handle.
    if (!passwords->ContainsPasswordManagersForSocketId(relayedId)) {
        passwordRegistration = passwords->AddPasswordManagers(relayedId);
    } else {
        passwordRegistration = std::make_unique<disposable::NullDisposable>();
    }
    const auto handshakeHandler = handshakeHandlerFactory_->CreateStunIceHandshakeHandler(logger_);

    // One ping manager per permission, each writing through its own relayed socket: the table keeps the
    // first (relayed sockets share the TURN socket's id), the media sections every one.
    std::shared_ptr<protocol::stun::StunPingManager> pingManager;
    // The connection socket supplies the id for the lookups and the relayed socket does the
    // writing. With the arguments exchanged, pings would bypass the relay.
    if (!TryCreateStunPingManager(timeSeriesBuilderFactory, connectionSocket, relayedSocket, handshakeHandler,
                                  &pingManager)) {
        TAVRIN_DEBUG_ASSERT(false, "Unable to create STUN ping manager for socket [" << *relayedSocket << "]");
        return false;
    }
    std::unique_ptr<disposable::IDisposable> pingRegistration;
    // With three permissions on one TURN socket, the first manager enters the table and the second
    // and third are held by KeptPingManager wrappers. Without those wrappers the latter two would
    // lose this method's reference on return, and nothing here would keep them pinging.
    if (!managersBySocketId_->stunPingManagersBySocketId->ContainsPingManagerForSocketId(relayedId)) {
        pingRegistration = managersBySocketId_->stunPingManagersBySocketId->AddPingManager(relayedId, pingManager);
    } else {
        pingRegistration = std::make_unique<disposable::DisposableWrapper<>>(
            std::make_shared<KeptPingManager>(std::move(pingManager)));
    }
    // Both kinds of handle go through the same pairing, this time with the relayed socket's
    // dispatcher.
    pingRegistration =
        threadSafeDisposableFactory_->CreateThreadSafeDisposable(std::move(pingRegistration), relayedDispatcher);

    // The message handler is tied to the connection socket's dispatcher, not the relayed one,
    // matching the id it works under.
    const auto threadSafeSocket =
        dispatcherFactory_->EnsureThreadSafety(std::static_pointer_cast<threading::IDispatcher>(connectionSocket));
    std::unique_ptr<disposable::IDisposable> handlerRegistration;
    std::unique_ptr<disposable::IDisposable> readRegistration;
    if (!TryAttachMessageHandler(connectionSocket, relayedSocket, threadSafeSocket, ipAddressFilter, handshakeHandler,
                                 &handlerRegistration, &readRegistration)) {
        return false;
    }
    // Each section gets five handles per permission, so two sections and two permissions make
    // twenty. If no section was alive when the listener ran, no clones are made and the local
    // handles end on return.
    for (const auto& media : medias) {
        media->AddDisposableRegistration(passwordRegistration->Clone());
        media->AddDisposableRegistration(handlerRegistration->Clone());
        media->AddDisposableRegistration(readRegistration->Clone());
        media->AddDisposableRegistration(pingRegistration->Clone());
        media->AddDisposableRegistration(socketManagerRegistration->Clone());
    }
    // Moved last, since the loop above still clones from it; the handshake handler then shares in
    // keeping the passwords registered.
    handshakeHandler->AddDisposable(std::move(passwordRegistration));
    return true;
}

}  // namespace webrtc
}  // namespace tavrin
