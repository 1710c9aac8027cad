/*
 * Sets up TURN servers for the media sections of a local socket, each over a transport socket of
 * its own. SetupTurnServer finds the socket's TURN server manager, refuses duplicates and picks
 * the path by transport: UDP completes at once, while TCP connects on a background thread and then
 * returns to the local socket's dispatcher. Both paths meet in TryCompleteSetup, which creates the
 * managers, registers the server and its listeners, and starts reading. What it creates is tied to
 * the media sections as registrations, so it lasts as long as they do.
 */
#include "Webrtc/IceTurnServerRegistry.h"

#include "Common/Disposable/DisposableWrapper.h"
#include "Common/Disposable/IWrappableInDisposable.h"
#include "Common/Disposable/NullDisposable.h"
#include "Common/Exceptions/CaughtException.h"
#include "Common/Logging/LogStatement.h"
#include "Common/Network/ISocket.h"
#include "Common/Network/TcpSocketOptions.h"
#include "Common/Network/UdpSocketOptions.h"
#include "Common/System/Checks.h"
#include "Protocol/Rtp/ConnectionOrientedSocketReaderWriterFactory.h"
#include "Webrtc/SocketRegistry.h"
#include "Webrtc/WebrtcManagersBySocketId.h"

#include <boost/asio/ip/address_v4.hpp>

#include <mutex>
#include <utility>

namespace tavrin {
namespace webrtc {
namespace {

// A connected transport socket on its way back to its set-up: closed unless the set-up takes it, however
// the hand-back ends (the set-up gone, or the dispatcher it was posted to gone with its work).
class UntakenSocket {
public:
    explicit UntakenSocket(std::shared_ptr<network::ISocket> socket) : socket_(std::move(socket)) {}
    UntakenSocket(const UntakenSocket&) = delete;
    UntakenSocket& operator=(const UntakenSocket&) = delete;
    ~UntakenSocket() {
        if (socket_) {
            socket_->Close();
        }
    }

    // A moved-from shared_ptr is empty, so after Take the destructor closes nothing and the taker
    // must close the socket; a second Take gives null.
    std::shared_ptr<network::ISocket> Take() { return std::move(socket_); }

private:
    std::shared_ptr<network::ISocket> socket_;
};

}  // namespace

// One call's arguments with the local socket's TURN server manager.
struct IceTurnServerRegistry::Setup {
    // Filled by position in SetupTurnServer, so the order of the fields matters. Holds what must
    // outlive that call while a TCP connection is pending.
    std::shared_ptr<network::IServer> server;
    std::shared_ptr<SocketRegistry> socketRegistry;
    std::shared_ptr<network::ISocketReaderWriter> socket;
    std::shared_ptr<const network::IIpAddressFilter> ipAddressFilter;
    std::shared_ptr<const WebrtcManagersBySocketId> managers;
    std::shared_ptr<protocol::stun::StunConnectionCollection> stunConnectionCollection;
    std::shared_ptr<protocol::dtls::IDtlsContextManager> dtlsContextManager;
    RelayedAddressCallback onRelayedAddress;
    DoneCallback onDone;
    // Weak, because the media sections own the pending set-up and strong pointers would form a
    // cycle.
    std::vector<std::weak_ptr<protocol::sdp::SdpMedia>> medias;
    std::shared_ptr<network::IEndpoint> endpoint;
    protocol::sdp::IceCredentials iceCredentials;
    std::shared_ptr<protocol::stun::TurnServerManager> serverManager;
};

// A set-up waiting for its TCP connection. The media sections keep it and the connect holds it weakly, so
// the set-up ends with the media sections and a connection made after that is closed.
class IceTurnServerRegistry::PendingConnect final : public disposable::IWrappableInDisposable {
public:
    explicit PendingConnect(std::shared_ptr<Setup> setup) : setup_(std::move(setup)) {}

    // The set-up, once: the media sections need not keep it after it is completed.
    std::shared_ptr<Setup> Take() {
        std::lock_guard<std::mutex> lock(mutex_);
        return std::move(setup_);
    }

private:
    std::mutex mutex_;
    std::shared_ptr<Setup> setup_;
};

// logger must not be null. The last two factories may be: SetupTurnServer then refuses TCP
// endpoints and still serves UDP ones.
IceTurnServerRegistry::IceTurnServerRegistry(
    const std::shared_ptr<const protocol::stun::TurnClientFactory>& turnClientFactory,
    const std::shared_ptr<const statistics::TimeSeriesBuilderFactory>& timeSeriesBuilderFactory,
    const std::shared_ptr<const ILocalCandidateRegistry>& localCandidateRegistry,
    const std::shared_ptr<ILocalSdpRegistry>& localSdpRegistry,
    const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
    const std::shared_ptr<logging::Logger>& logger,
    const std::shared_ptr<const protocol::rtp::ConnectionOrientedSocketReaderWriterFactory>&
        connectionOrientedSocketReaderWriterFactory,
    const std::shared_ptr<const threading::ThreadFactory>& threadFactory)
    : turnClientFactory_(turnClientFactory),
      timeSeriesBuilderFactory_(timeSeriesBuilderFactory),
      localCandidateRegistry_(localCandidateRegistry),
      localSdpRegistry_(localSdpRegistry),
      disposableFactory_(disposableFactory),
      turnLogger_(std::make_shared<logging::Logger>("TURN", logger->GetKey(), logger->IgnoresKeyReduction())),
      connectionOrientedSocketReaderWriterFactory_(connectionOrientedSocketReaderWriterFactory),
      threadFactory_(threadFactory) {}

// False means the set-up does not go on and the caller must account for it. True means for UDP
// that the server is registered, but for TCP only that the connect was started; a later failure
// then arrives through onDone. The manager, duplicate and credential checks come before any socket
// is created, so their early returns have nothing to close.
bool IceTurnServerRegistry::SetupTurnServer(
    const std::shared_ptr<network::IServer>& server, const std::shared_ptr<SocketRegistry>& socketRegistry,
    const std::shared_ptr<network::ISocketReaderWriter>& socket,
    const std::shared_ptr<const network::IIpAddressFilter>& ipAddressFilter,
    const std::shared_ptr<const WebrtcManagersBySocketId>& managers,
    const std::shared_ptr<protocol::stun::StunConnectionCollection>& stunConnectionCollection,
    const std::shared_ptr<protocol::dtls::IDtlsContextManager>& dtlsContextManager,
    const RelayedAddressCallback& onRelayedAddress, const DoneCallback& onDone,
    const std::vector<std::weak_ptr<protocol::sdp::SdpMedia>>& medias,
    const std::shared_ptr<network::IEndpoint>& endpoint,
    const boost::optional<protocol::sdp::IceCredentials>& iceCredentials) {
    std::shared_ptr<protocol::stun::TurnServerManager> serverManager;
    if (!managers || !managers->turnServerManagersBySocketId->TryGetManager(socket->GetSocketId(), &serverManager)) {
        TAVRIN_DEBUG_ASSERT(false, "Unable to get a turn server manager for [" << *socket << "]");
        return false;
    }
    // One manager needs one TURN server per endpoint, so a repeated URL ends here.
    if (turnClientFactory_->HasTurnServer(*serverManager, *endpoint)) {
        TAVRIN_LOG(turnLogger_, Info) << "Already have TURN server for endpoint [" << endpoint->GetName() << "]";
        return false;
    }
    if (!iceCredentials) {
        TAVRIN_LOG_THROTTLED_SITE(turnLogger_, Warn, std::chrono::seconds(2))
            << "credentials need to be set, but they weren't";
        return false;
    }
    Setup setup{server,
                socketRegistry,
                socket,
                ipAddressFilter,
                managers,
                stunConnectionCollection,
                dtlsContextManager,
                onRelayedAddress,
                onDone,
                medias,
                endpoint,
                *iceCredentials,
                serverManager};
    switch (endpoint->GetProtocol()) {
        case network::ProtocolType::kUdp: {
            std::shared_ptr<network::ISocket> turnSocket;
            // Wildcard IPv4 address, so the operating system chooses the outgoing interface.
            if (!server->TryCreateUdpSocket(std::make_shared<network::IpAddress>(boost::asio::ip::address_v4::any()),
                                            network::UdpSocketOptions(), &turnSocket) ||
                !turnSocket) {
                break;
            }
            // Each datagram is already one message, so the socket serves as transport and message
            // reader alike.
            return TryCompleteSetup(setup, turnSocket, turnSocket);
        }
        case network::ProtocolType::kTcp:
            if (!connectionOrientedSocketReaderWriterFactory_ || !threadFactory_) {
                break;
            }
            return TryStartTcpConnect(std::make_shared<Setup>(std::move(setup)));
        default:
            break;
    }
    TAVRIN_LOG(turnLogger_, Info) << "Unable to create socket for address [" << endpoint->GetName() << "]";
    return false;
}

// Connects without blocking the caller. The media sections alone own the pending set-up after this
// method returns; when they let go, the weak pointer expires and the connection is abandoned.
// False when no section is alive to own it.
bool IceTurnServerRegistry::TryStartTcpConnect(const std::shared_ptr<Setup>& setup) const {
    const auto pending = std::make_shared<PendingConnect>(setup);
    const disposable::DisposableWrapper<> keeper(pending);
    bool kept = false;
    for (const auto& weak : setup->medias) {
        if (const auto media = weak.lock()) {
            media->AddDisposableRegistration(keeper.Clone());
            kept = true;
        }
    }
    if (!kept) {
        return false;
    }
    // shared_from_this requires that a shared_ptr owns this registry.
    const std::weak_ptr<const IceTurnServerRegistry> weakSelf = shared_from_this();
    const std::weak_ptr<PendingConnect> weakPending = pending;
    const std::weak_ptr<network::ISocketReaderWriter> weakSocket = setup->socket;
    // Server, endpoint and logger are captured strongly because the thread uses them throughout
    // the connect; the registry, set-up and local socket are held weakly so that a slow connect
    // does not prolong them.
    threadFactory_->RunBackgroundThread(
        [weakSelf, weakPending, weakSocket, server = setup->server, endpoint = setup->endpoint, logger = turnLogger_] {
            network::TcpSocketOptions options;
            // Turns off Nagle's algorithm, which could hold back small messages while earlier data
            // is unacknowledged.
            options.TcpNoDelay = network::TcpNoDelayOption::kOn;
            std::shared_ptr<network::ISocket> connected;
            // A throw and a refused connect end alike, with an empty pointer, so the code below
            // can still report the failure through CompleteTcpSetup.
            try {
                if (!server->TryCreateTcpSocket(endpoint->GetIpAddress(), endpoint->GetPort(), options, &connected)) {
                    connected.reset();
                }
            } catch (...) {
                TAVRIN_LOG(logger, Error) << "Connecting to the TURN server [" << endpoint->GetName() << "] threw "
                                          << exceptions::CaughtException::Describe();
                connected.reset();
            }
            // From here on each way out closes the socket unless Take is called, including the
            // early return below and a posted task that never runs.
            const auto untaken = std::make_shared<UntakenSocket>(std::move(connected));
            const auto socket = weakSocket.lock();
            if (!socket || weakPending.expired()) {
                return;
            }
            // The set-up goes on where the local socket's set-ups run.
            socket->Post(
                [weakSelf, weakPending, untaken] {
                    const auto self = weakSelf.lock();
                    const auto pendingSetup = weakPending.lock();
                    const auto setup = pendingSetup ? pendingSetup->Take() : nullptr;
                    if (self && setup) {
                        self->CompleteTcpSetup(*setup, untaken->Take());
                    }
                },
                "IceTurnServerRegistry::TcpConnected");
        },
        kConnectThreadName, turnLogger_, true);
    return true;
}

// Second half of the TCP path, run on the local socket's dispatcher with a null transport for a
// failed connect. From here the transport belongs to the set-up, so each branch must close it or
// hand it on.
void IceTurnServerRegistry::CompleteTcpSetup(const Setup& setup,
                                             const std::shared_ptr<network::ISocket>& transport) const {
    bool setUp = false;
    if (!transport) {
        TAVRIN_LOG(turnLogger_, Info) << "Unable to create socket for address [" << setup.endpoint->GetName() << "]";
    } else if (turnClientFactory_->HasTurnServer(*setup.serverManager, *setup.endpoint)) {
        // Another set-up for the endpoint finished while this one connected.
        TAVRIN_LOG(turnLogger_, Info) << "Already have TURN server for endpoint [" << setup.endpoint->GetName() << "]";
        transport->Close();
    } else {
        // The stream's bytes become one read per STUN message.
        setUp = TryCompleteSetup(setup, transport,
                                 connectionOrientedSocketReaderWriterFactory_->CreateStunSocketReaderWriter(transport));
    }
    // SetupTurnServer has already returned true, so onDone is the one way left to report a
    // failure. The callback must bear being called twice, since the listeners hold it too.
    if (!setUp && setup.onDone) {
        setup.onDone();
    }
}

// Completes a set-up whose transport is ready; turnSocket is what gets closed, turnMessages is
// what delivers whole messages, and for UDP they are the same object. The order matters: managers
// for the new socket id, then server and listeners, then the socket registry, and reading last, so
// the first answer meets everything in place.
bool IceTurnServerRegistry::TryCompleteSetup(const Setup& setup, const std::shared_ptr<network::ISocket>& turnSocket,
                                             const std::shared_ptr<network::ISocketReaderWriter>& turnMessages) const {
    ILocalCandidateRegistry::SocketIdToContainers containers;
    // The managers are keyed by the id of the new transport socket, not of the local one.
    auto& list = containers[turnSocket->GetSocketId()];
    for (const auto& weak : setup.medias) {
        // The containers hold the sections strongly, so those found alive here stay so until this
        // method ends.
        if (auto media = weak.lock()) {
            auto container = std::make_shared<protocol::sdp::SdpMediaContainer>();
            container->media = std::move(media);
            list.push_back(std::move(container));
        }
    }
    if (list.empty()) {
        turnSocket->Close();
        return false;
    }
    std::unique_ptr<disposable::IDisposable> candidateManagers =
        localCandidateRegistry_->CreateManagers(containers, setup.managers);
    std::unique_ptr<disposable::IDisposable> sdpManagers =
        localSdpRegistry_->CreateManagers(containers, setup.managers, setup.stunConnectionCollection,
                                          setup.dtlsContextManager, setup.server, turnLogger_);
    // A null result is replaced by a disposable that does nothing, so the Clone calls at the end
    // need no check.
    if (!candidateManagers) {
        candidateManagers = std::make_unique<disposable::NullDisposable>();
    }
    if (!sdpManagers) {
        sdpManagers = std::make_unique<disposable::NullDisposable>();
    }

    const auto& endpoint = setup.endpoint;
    const auto& serverManager = setup.serverManager;
    const auto turnServer = turnClientFactory_->CreateTurnServer(setup.iceCredentials, endpoint);
    auto serverRegistration =
        turnClientFactory_->RegisterTurnServer(serverManager, turnServer, turnSocket->GetSocketId());
    // The manager reports the addresses of all its servers: this set-up passes on its own server's only.
    auto listeners = turnClientFactory_->AddListeners(
        serverManager,
        [endpoint, onRelayedAddress = setup.onRelayedAddress](
            const std::shared_ptr<network::SenderReceiverSocketAddressPair>& pair,
            const std::shared_ptr<network::IpAddress>& relayedAddress, const network::Port& relayedPort,
            network::ProtocolType transport, const std::shared_ptr<network::IpAddress>& mappedAddress,
            const network::Port& mappedPort) {
            // Endpoints are compared by value, since the pair may carry another object for the
            // same server. A pair without a remote endpoint is ignored.
            if (pair && pair->GetRemoteEndpoint() && *pair->GetRemoteEndpoint() == *endpoint) {
                onRelayedAddress(pair, relayedAddress, relayedPort, transport, mappedAddress, mappedPort);
            }
        },
        setup.onDone);
    // The transport socket closes with the last registration, after every other: the TURN upkeep that the
    // socket registry ends still writes its deallocation (a write on a closed TCP stream is a fault).
    auto closing = disposableFactory_->CreateAllDisposable([turnSocket] { turnSocket->Close(); });
    for (const auto& container : list) {
        container->media->AddDisposableRegistration(closing->Clone());
    }
    if (!setup.socketRegistry) {
        turnSocket->Close();
        return false;
    }
    // Each connection's statistics are confined to its own thread: the series of its TURN sockets go there.
    const auto& connectionStatistics = setup.socketRegistry->GetTimeSeriesBuilderFactory();
    // turnMessages is passed, not turnSocket, so that for TCP the registry receives framed
    // messages. timeSeriesBuilderFactory_ serves when the socket registry has none of its own.
    if (!setup.socketRegistry->TryRegisterSocketForTurn(
            connectionStatistics ? connectionStatistics : timeSeriesBuilderFactory_, setup.socket, turnMessages,
            turnServer, setup.ipAddressFilter, setup.medias)) {
        turnSocket->Close();
        return false;
    }
    turnSocket->StartReading();
    // Every server of the manager that is registered so far: the completion may come once they answered.
    turnClientFactory_->SetComplete(serverManager);
    // Each live section gets its own clones, and the local originals go at the return; the set-up
    // then rests on the sections. The failure returns above skip this, so there these objects go
    // with the method.
    for (const auto& container : list) {
        container->media->AddDisposableRegistration(serverRegistration->Clone());
        container->media->AddDisposableRegistration(listeners->Clone());
        container->media->AddDisposableRegistration(candidateManagers->Clone());
        container->media->AddDisposableRegistration(sdpManagers->Clone());
    }
    return true;
}

}  // namespace webrtc
}  // namespace tavrin
