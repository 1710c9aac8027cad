#include "Webrtc/IceTurnServerRegistry.h"

#include "Common/Disposable/NullDisposable.h"
#include "Common/Logging/LogStatement.h"
#include "Common/Network/ISocket.h"
#include "Common/Network/TcpSocketOptions.h"
#include "Common/Network/UdpSocketOptions.h"
#include "Common/System/Checks.h"
#include "Protocol/Rtp/ConnectionOrientedSocketReaderWriterFactory.h"
#include "Webrtc/SocketRegistry.h"
#include "Webrtc/WebrtcManagersBySocketId.h"

#include <boost/asio/ip/address_v4.hpp>

#include <utility>

namespace tavrin {
namespace webrtc {

IceTurnServerRegistry::IceTurnServerRegistry(
    const std::shared_ptr<const protocol::stun::TurnClientFactory>& turnClientFactory,
    const std::shared_ptr<const statistics::TimeSeriesBuilderFactory>& timeSeriesBuilderFactory,
    const std::shared_ptr<const ILocalCandidateRegistry>& localCandidateRegistry,
    const std::shared_ptr<ILocalSdpRegistry>& localSdpRegistry,
    const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
    const std::shared_ptr<logging::Logger>& logger,
    const std::shared_ptr<const protocol::rtp::ConnectionOrientedSocketReaderWriterFactory>&
        connectionOrientedSocketReaderWriterFactory)
    : turnClientFactory_(turnClientFactory),
      timeSeriesBuilderFactory_(timeSeriesBuilderFactory),
      localCandidateRegistry_(localCandidateRegistry),
      localSdpRegistry_(localSdpRegistry),
      disposableFactory_(disposableFactory),
      turnLogger_(std::make_shared<logging::Logger>("TURN", logger->GetKey(), logger->IgnoresKeyReduction())),
      connectionOrientedSocketReaderWriterFactory_(connectionOrientedSocketReaderWriterFactory) {}

bool IceTurnServerRegistry::TryCreateTurnSocket(const std::shared_ptr<network::IServer>& server,
                                                const network::IEndpoint& endpoint,
                                                std::shared_ptr<network::ISocket>* transport,
                                                std::shared_ptr<network::ISocketReaderWriter>* messages) const {
    std::shared_ptr<network::ISocket> socket;
    switch (endpoint.GetProtocol()) {
        case network::ProtocolType::kUdp:
            if (!server->TryCreateUdpSocket(std::make_shared<network::IpAddress>(boost::asio::ip::address_v4::any()),
                                            network::UdpSocketOptions(), &socket) ||
                !socket) {
                return false;
            }
            *messages = socket;
            break;
        case network::ProtocolType::kTcp: {
            if (!connectionOrientedSocketReaderWriterFactory_) {
                return false;
            }
            network::TcpSocketOptions options;
            options.TcpNoDelay = network::TcpNoDelayOption::kOn;
            if (!server->TryCreateTcpSocket(endpoint.GetIpAddress(), endpoint.GetPort(), options, &socket) || !socket) {
                return false;
            }
            // The stream's bytes become one read per STUN message.
            *messages = connectionOrientedSocketReaderWriterFactory_->CreateStunSocketReaderWriter(socket);
            break;
        }
        default:
            return false;
    }
    *transport = std::move(socket);
    return true;
}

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
    if (turnClientFactory_->HasTurnServer(*serverManager, *endpoint)) {
        TAVRIN_LOG(turnLogger_, Info) << "Already have TURN server for endpoint [" << endpoint->GetName() << "]";
        return false;
    }
    if (!iceCredentials) {
        TAVRIN_LOG_THROTTLED_SITE(turnLogger_, Warn, std::chrono::seconds(2))
            << "credentials need to be set, but they weren't";
        return false;
    }
    std::shared_ptr<network::ISocket> turnSocket;
    std::shared_ptr<network::ISocketReaderWriter> turnMessages;
    if (!TryCreateTurnSocket(server, *endpoint, &turnSocket, &turnMessages)) {
        TAVRIN_LOG(turnLogger_, Info) << "Unable to create socket for address [" << endpoint->GetName() << "]";
        return false;
    }

    ILocalCandidateRegistry::SocketIdToContainers containers;
    auto& list = containers[turnSocket->GetSocketId()];
    for (const auto& weak : medias) {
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
        localCandidateRegistry_->CreateManagers(containers, managers);
    std::unique_ptr<disposable::IDisposable> sdpManagers = localSdpRegistry_->CreateManagers(
        containers, managers, stunConnectionCollection, dtlsContextManager, server, turnLogger_);
    if (!candidateManagers) {
        candidateManagers = std::make_unique<disposable::NullDisposable>();
    }
    if (!sdpManagers) {
        sdpManagers = std::make_unique<disposable::NullDisposable>();
    }

    const auto turnServer = turnClientFactory_->CreateTurnServer(*iceCredentials, endpoint);
    auto serverRegistration =
        turnClientFactory_->RegisterTurnServer(serverManager, turnServer, turnSocket->GetSocketId());
    // The manager reports the addresses of all its servers: this set-up passes on its own server's only.
    auto listeners = turnClientFactory_->AddListeners(
        serverManager,
        [endpoint, onRelayedAddress](const std::shared_ptr<network::SenderReceiverSocketAddressPair>& pair,
                                     const std::shared_ptr<network::IpAddress>& relayedAddress,
                                     const network::Port& relayedPort, network::ProtocolType transport,
                                     const std::shared_ptr<network::IpAddress>& mappedAddress,
                                     const network::Port& mappedPort) {
            if (pair && pair->GetRemoteEndpoint() && *pair->GetRemoteEndpoint() == *endpoint) {
                onRelayedAddress(pair, relayedAddress, relayedPort, transport, mappedAddress, mappedPort);
            }
        },
        onDone);
    // The transport socket closes with the last registration, after every other: the TURN upkeep that the
    // socket registry ends still writes its deallocation (a write on a closed TCP stream is a fault).
    auto closing = disposableFactory_->CreateAllDisposable([turnSocket] { turnSocket->Close(); });
    for (const auto& container : list) {
        container->media->AddDisposableRegistration(closing->Clone());
    }
    if (!socketRegistry || !socketRegistry->TryRegisterSocketForTurn(timeSeriesBuilderFactory_, socket, turnMessages,
                                                                     turnServer, ipAddressFilter, medias)) {
        turnSocket->Close();
        return false;
    }
    turnSocket->StartReading();
    // Every server of the manager that is registered so far: the completion may come once they answered.
    turnClientFactory_->SetComplete(serverManager);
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
