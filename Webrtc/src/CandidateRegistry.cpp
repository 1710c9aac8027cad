#include "Webrtc/CandidateRegistry.h"

#include "Common/Disposable/DisposableList.h"
#include "Common/Logging/LogStatement.h"
#include "Common/Network/LocalSocketIdAndRemoteAddress.h"
#include "Common/Network/SenderReceiverSocketAddressPair.h"
#include "Common/System/Checks.h"
#include "Common/Threading/DispatcherUtilities.h"
#include "Protocol/Sdp/SdpMediaLineValue.h"

#include <boost/container_hash/hash.hpp>

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace tavrin {
namespace webrtc {

using protocol::sdp::ConnectionInformation;
using protocol::sdp::IceCredentials;

namespace {

// Candidates are one when credentials, endpoint and component ids agree; priority and type play no part.
struct CandidateKeyHash {
    std::size_t operator()(const ConnectionInformation& candidate) const {
        std::size_t seed = protocol::sdp::hash_value(candidate.GetCredentials());
        const auto& endpoint = candidate.GetEndpoint();
        boost::hash_combine(seed, endpoint->GetIpAddress()->ToString());
        boost::hash_combine(seed, endpoint->GetPort().GetValue());
        boost::hash_combine(seed, static_cast<uint32_t>(endpoint->GetProtocol()));
        std::size_t components = 0;
        for (const auto id : candidate.GetComponentIds()) {
            components += std::hash<uint32_t>()(static_cast<uint32_t>(id));
        }
        boost::hash_combine(seed, components);
        return seed;
    }
};

struct CandidateKeyEquals {
    bool operator()(const ConnectionInformation& left, const ConnectionInformation& right) const {
        return left.GetCredentials() == right.GetCredentials() && *left.GetEndpoint() == *right.GetEndpoint() &&
               left.GetComponentIds() == right.GetComponentIds();
    }
};

protocol::sdp::SdpMediaValueType MediaTypeOf(const std::shared_ptr<protocol::sdp::SdpMedia>& media) {
    return media->GetMediaLineValue()->GetMediaType();
}

}  // namespace

CandidateRegistry::CandidateRegistry(
    const std::shared_ptr<const protocol::stun::StunCandidateFactory>& candidateFactory,
    const std::shared_ptr<const protocol::stun::StunConnectionCandidateFactory>& connectionCandidateFactory,
    const std::shared_ptr<const protocol::stun::StunConnectionFactory>& connectionFactory,
    const std::shared_ptr<const protocol::sdp::IConnectionCandidateParser>& parser,
    const std::shared_ptr<const threading::IDispatcherFactory>& dispatcherFactory,
    const std::shared_ptr<const threading::ThreadSafeDispatchingDisposableFactory>& threadSafeDisposableFactory,
    const std::shared_ptr<logging::Logger>& logger)
    : candidateFactory_(candidateFactory),
      connectionCandidateFactory_(connectionCandidateFactory),
      connectionFactory_(connectionFactory),
      parser_(parser),
      dispatcherFactory_(dispatcherFactory),
      threadSafeDisposableFactory_(threadSafeDisposableFactory),
      logger_(logger) {}

std::unique_ptr<disposable::IDisposable> CandidateRegistry::CreateManagers(
    const SocketIdToContainers& sockets, const std::shared_ptr<const WebrtcManagersBySocketId>& managers) const {
    // Destroyed on the way out of a failed check, which removes what this call inserted.
    auto list = std::make_unique<disposable::DisposableList>();
    for (const auto& entry : sockets) {
        list->AddDisposable(managers->stunConnectionCandidateManagersBySocketId->RegisterManager(entry.first));
    }
    return list;
}

void CandidateRegistry::RegisterRemoteCandidates(
    const std::vector<protocol::sdp::SdpMediaAndCandidates>& remoteCandidates,
    const std::vector<protocol::sdp::SdpMediaAndIceCredentials>& localCredentials,
    const protocol::sdp::SdpMediaAndSocketsCollection& sockets,
    const std::shared_ptr<const WebrtcManagersBySocketId>& managers) const {
    const auto& items = sockets.mediaAndSockets;
    TAVRIN_CHECK_AT_LEVEL(localCredentials.size() == remoteCandidates.size() && remoteCandidates.size() == items.size(),
                          ::tavrin::logging::LogLevel::Warn,
                          "The number of media sections in the local media sdp ["
                              << localCredentials.size() << "] has to match the number in  the remote sdp ["
                              << remoteCandidates.size() << "] which has to match the number in the socket id array ["
                              << items.size() << "], but it didn't.");
    std::unordered_map<ConnectionInformation, std::unique_ptr<disposable::IDisposable>, CandidateKeyHash,
                       CandidateKeyEquals>
        registered;
    for (size_t i = 0; i < remoteCandidates.size(); ++i) {
        const auto& remote = remoteCandidates[i];
        const auto& local = localCredentials[i];
        const auto localType = MediaTypeOf(local.media);
        const auto remoteType = MediaTypeOf(remote.media);
        const auto socketType = MediaTypeOf(items[i].container->media);
        TAVRIN_CHECK(localType == remoteType && remoteType == socketType,
                     "Local media type [" << localType << "] has to match remote media type [" << remoteType
                                          << "] which has to match the socket id array type [" << socketType
                                          << "], but it didn't.");
        for (const auto& candidate : remote.candidates) {
            for (const auto& socket : items[i].sockets) {
                std::shared_ptr<protocol::stun::StunConnectionCandidateManager> candidateManager;
                if (!managers->stunConnectionCandidateManagersBySocketId->TryGetManager(socket->GetSocketId(),
                                                                                        &candidateManager)) {
                    TAVRIN_DEBUG_ASSERT(false, "Unable to get candidate manager for [" << socket->GetSocketId() << "]");
                    continue;
                }
                const auto found = registered.find(candidate);
                if (found != registered.end()) {
                    remote.media->AddDisposableRegistration(found->second->Clone());
                    continue;
                }
                std::unique_ptr<disposable::IDisposable> registration;
                if (TryRegister(local.credentials, candidate, socket, managers, &registration)) {
                    remote.media->AddDisposableRegistration(registration->Clone());
                    registered.emplace(candidate, std::move(registration));
                }
            }
        }
    }
}

void CandidateRegistry::RegisterRemoteCandidate(
    const std::shared_ptr<protocol::sdp::SdpCandidateAttributeValue>& candidate, bool remoteRtcpMux,
    const protocol::sdp::SdpMediaAndIceCredentials& remote, const protocol::sdp::SdpMediaAndIceCredentials& local,
    const protocol::sdp::SdpMediaAndSockets& localSockets,
    const std::shared_ptr<const WebrtcManagersBySocketId>& managers) const {
    if (local.credentials.isSet != remote.credentials.isSet) {
        TAVRIN_DEBUG_ASSERT(false, "The status of being set for local credentials ["
                                       << (local.credentials.isSet ? 1 : 0)
                                       << "] should equal that for remote credentials ["
                                       << (remote.credentials.isSet ? 1 : 0) << "]");
        return;
    }
    IceCredentials credentials{remote.credentials.isSet, remote.credentials.username, remote.credentials.password,
                               remote.credentials.disabled};
    const auto information = parser_->TryCreateConnectionCandidate(std::move(credentials), candidate, remoteRtcpMux);
    if (!information) {
        return;
    }
    std::unique_ptr<disposable::IDisposable> registration;
    for (const auto& socket : localSockets.sockets) {
        if (socket->GetLocalEndpoint()->GetProtocol() != information->GetEndpoint()->GetProtocol()) {
            continue;
        }
        std::shared_ptr<protocol::stun::StunConnectionCandidateManager> candidateManager;
        if (!managers->stunConnectionCandidateManagersBySocketId->TryGetManager(socket->GetSocketId(),
                                                                                &candidateManager)) {
            continue;
        }
        if (registration) {
            remote.media->AddDisposableRegistration(registration->Clone());
            continue;
        }
        std::unique_ptr<disposable::IDisposable> made;
        if (TryRegister(local.credentials, *information, socket, managers, &made)) {
            remote.media->AddDisposableRegistration(made->Clone());
            registration = std::move(made);
        }
    }
    if (!registration) {
        TAVRIN_LOG(logger_, Info) << "Unable to add candidate [" << *candidate << "]";
    }
}

bool CandidateRegistry::TryRegister(const IceCredentials& localCredentials, const ConnectionInformation& candidate,
                                    const std::shared_ptr<network::ISocketReaderWriter>& socket,
                                    const std::shared_ptr<const WebrtcManagersBySocketId>& managers,
                                    std::unique_ptr<disposable::IDisposable>* registration) const {
    if (localCredentials.disabled) {
        return TryRegisterRemoteCandidate(localCredentials, candidate, socket, managers, registration);
    }
    std::shared_ptr<protocol::stun::StunConnectionCandidateManager> candidateManager;
    if (!managers->stunConnectionCandidateManagersBySocketId->TryGetManager(socket->GetSocketId(), &candidateManager)) {
        return false;
    }
    return TryRegisterConnectionCandidate(localCredentials, candidate, socket, candidateManager, registration);
}

bool CandidateRegistry::TryRegisterConnectionCandidate(
    const IceCredentials& localCredentials, const ConnectionInformation& candidate,
    const std::shared_ptr<network::ISocketReaderWriter>& socket,
    const std::shared_ptr<protocol::stun::StunConnectionCandidateManager>& manager,
    std::unique_ptr<disposable::IDisposable>* registration) const {
    const auto localEndpoint = socket->GetLocalEndpoint();
    const network::LocalSocketIdAndRemoteAddress key(
        network::SocketId(localEndpoint->GetProtocol(), localEndpoint->GetPort()), candidate.GetEndpoint());
    const auto stunCandidate = candidateFactory_->CreateStunCandidate(
        protocol::stun::StunCandidateOrigin::kApplication, candidate.GetCandidateType(), candidate.GetComponentIds(),
        localCredentials, candidate.GetCredentials(), candidate.GetEndpoint(), candidate.GetPriority());
    const auto connectionCandidate = connectionCandidateFactory_->CreateStunConnectionCandidate(stunCandidate, key);
    std::shared_ptr<disposable::IDisposable> handle;
    const auto dispatcher = std::static_pointer_cast<threading::IDispatcher>(socket);
    const bool arrived =
        threading::DispatcherUtilities::TryDispatchReturningLambda<std::shared_ptr<disposable::IDisposable>>(
            dispatcherFactory_, dispatcher, &handle, [this, manager, connectionCandidate, dispatcher] {
                auto registered = manager->RegisterStunConnectionCandidate(connectionCandidate);
                if (!registered) {
                    return std::shared_ptr<disposable::IDisposable>();
                }
                return std::shared_ptr<disposable::IDisposable>(
                    threadSafeDisposableFactory_->CreateThreadSafeDisposable(std::move(registered), dispatcher));
            });
    if (!arrived || !handle) {
        TAVRIN_DEBUG_ASSERT(false, "Unable to register stun candidate [" << *connectionCandidate << "] for ["
                                                                         << socket->GetSocketId() << "]");
        return false;
    }
    *registration = handle->Clone();
    return true;
}

bool CandidateRegistry::TryRegisterRemoteCandidate(const IceCredentials& localCredentials,
                                                   const ConnectionInformation& candidate,
                                                   const std::shared_ptr<network::ISocketReaderWriter>& socket,
                                                   const std::shared_ptr<const WebrtcManagersBySocketId>& managers,
                                                   std::unique_ptr<disposable::IDisposable>* registration) const {
    std::shared_ptr<protocol::stun::StunConnectionManager> connectionManager;
    if (!managers->stunConnectionManagersBySocketId->TryGetManager(socket->GetSocketId(), &connectionManager)) {
        TAVRIN_DEBUG_ASSERT(false, "Unable to get connection manager for [" << socket->GetSocketId() << "]");
        return false;
    }
    const auto pair =
        std::make_shared<network::SenderReceiverSocketAddressPair>(candidate.GetEndpoint(), socket->GetLocalEndpoint());
    const auto& sender = pair->GetRemoteEndpoint();
    const auto& receiver = pair->GetLocalEndpoint();
    const auto stunCandidate = candidateFactory_->CreateStunCandidate(
        protocol::stun::StunCandidateOrigin::kApplication, candidate.GetCandidateType(), candidate.GetComponentIds(),
        localCredentials, candidate.GetCredentials(), sender, candidate.GetPriority());
    const auto connectionCandidate = connectionCandidateFactory_->CreateStunConnectionCandidate(
        stunCandidate, network::LocalSocketIdAndRemoteAddress(
                           network::SocketId(receiver->GetProtocol(), receiver->GetPort()), sender));
    const auto connection = connectionFactory_->CreateStunConnection(connectionCandidate, socket->GetSocketId(), pair);
    std::shared_ptr<disposable::IDisposable> handle;
    const auto dispatcher = std::static_pointer_cast<threading::IDispatcher>(socket);
    const bool arrived =
        threading::DispatcherUtilities::TryDispatchReturningLambda<std::shared_ptr<disposable::IDisposable>>(
            dispatcherFactory_, dispatcher, &handle, [connectionManager, connection, pair] {
                std::shared_ptr<protocol::stun::StunConnection> existing;
                if (connectionManager->TryGetStunConnection(pair, &existing)) {
                    return std::shared_ptr<disposable::IDisposable>();
                }
                std::unique_ptr<disposable::IDisposable> registered;
                if (!connectionManager->TryRegisterStunConnection(connection, &registered) || !registered) {
                    return std::shared_ptr<disposable::IDisposable>();
                }
                return std::shared_ptr<disposable::IDisposable>(std::move(registered));
            });
    if (!arrived || !handle) {
        return false;
    }
    *registration = threadSafeDisposableFactory_->CreateThreadSafeDisposable(handle->Clone(), dispatcher);
    const std::weak_ptr<network::ISocketReaderWriter> weakSocket = socket;
    socket->Dispatch(
        [weakSocket, connectionManager, connection] {
            if (const auto alive = weakSocket.lock()) {
                connectionManager->SignalHandshakeFinish(connection, alive);
            }
        },
        "TryCreateStunConnection");
    return true;
}

}  // namespace webrtc
}  // namespace tavrin
