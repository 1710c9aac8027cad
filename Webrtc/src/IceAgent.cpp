#include "IceAgent.h"

#include "Common/Logging/LogStatement.h"
#include "Protocol/Sdp/SdpAccessHelper.h"
#include "Protocol/Sdp/SdpAttributeLineValue.h"
#include "Protocol/Sdp/SdpCandidateAttributeValue.h"

#include <boost/asio/ip/address.hpp>

#include <chrono>

namespace tavrin {
namespace webrtc {
namespace {

using protocol::sdp::SdpCandidateAttributeCandidateType;

constexpr const char* kGenerationExtension = "generation";
constexpr const char* kGenerationValue = "0";

bool SameFamily(const boost::asio::ip::address& left, const boost::asio::ip::address& right) {
    return left.is_v4() == right.is_v4();
}

void HashInto(uint32_t* hash, const std::string& text) {
    for (const char c : text) {
        *hash ^= static_cast<uint8_t>(c);
        *hash *= 16777619u;
    }
    // Separator, so that ("ab", "c") and ("a", "bc") differ.
    *hash ^= 0xFFu;
    *hash *= 16777619u;
}

}  // namespace

std::shared_ptr<IceAgent> IceAgent::CreateIceAgent(Dependencies dependencies) {
    auto agent = std::make_shared<IceAgent>(std::move(dependencies));
    agent->Initialize();
    return agent;
}

IceAgent::IceAgent(Dependencies dependencies)
    : d_(std::move(dependencies)),
      iceCandidateEvent_(d_.eventHandlerFactory->CreateEventHandler<IceCandidateEventHandler>()),
      connectionStateEvent_(d_.eventHandlerFactory->CreateEventHandler<StateEventHandler>()),
      gatheringStateEvent_(d_.eventHandlerFactory->CreateEventHandler<StateEventHandler>()),
      configuration_(d_.configuration ? d_.configuration : std::make_shared<RtcConfiguration>()) {}

std::string IceAgent::CalculateFoundation(SdpCandidateAttributeCandidateType type, const network::IpAddress& base,
                                          const network::IpAddress* server, network::ProtocolType transport) {
    // FNV-1a over the four things RFC 8445 (5.1.1.3) names.
    uint32_t hash = 2166136261u;
    HashInto(&hash, std::to_string(static_cast<int>(type)));
    HashInto(&hash, base.ToString());
    HashInto(&hash, server != nullptr ? server->ToString() : std::string());
    HashInto(&hash, std::to_string(static_cast<int>(transport)));
    return std::to_string(hash);
}

void IceAgent::Initialize() {
    const std::weak_ptr<IceAgent> weakSelf = shared_from_this();
    if (d_.stunConnectionCollection) {
        registrations_.push_back(d_.stunConnectionCollection->newStunConnectionEvent->AddListener(
            [weakSelf](const std::shared_ptr<protocol::stun::StunConnection>& connection,
                       const std::shared_ptr<network::ISocketReaderWriter>& socket) {
                const auto self = weakSelf.lock();
                return self != nullptr && self->HandleStunNewConnectionEvent(connection, socket);
            },
            ""));
    }
}

void IceAgent::UpdateIce(const std::shared_ptr<RtcConfiguration>& configuration) {
    std::atomic_store(&configuration_, configuration ? configuration : std::make_shared<RtcConfiguration>());
}

std::shared_ptr<RtcConfiguration> IceAgent::GetConfiguration() const {
    return std::atomic_load(&configuration_);
}

bool IceAgent::AddIceCandidate(const std::shared_ptr<RtcIceCandidate>& candidate,
                               std::shared_ptr<protocol::sdp::SdpCandidateAttributeValue>* out) {
    if (!candidate || candidate->candidate.empty()) {
        return false;
    }
    std::shared_ptr<protocol::sdp::ISdpLineValue> line;
    if (!d_.lineCodecs->GetReader(protocol::sdp::SdpLineValueType::kAttribute)
             .TryRead(protocol::sdp::SdpLineValueType::kAttribute, candidate->candidate, &line) ||
        !line) {
        return false;
    }
    const auto* attribute = dynamic_cast<const protocol::sdp::SdpAttributeLineValue*>(line.get());
    if (attribute == nullptr) {
        return false;
    }
    // Another attribute empties the result.
    *out = std::dynamic_pointer_cast<protocol::sdp::SdpCandidateAttributeValue>(attribute->GetAttributeValue());
    return *out != nullptr;
}

std::unique_ptr<disposable::IDisposable> IceAgent::RegisterOnIceCandidateHandler(
    const IceCandidateEventHandler::InternalDelegateType& handler) {
    return iceCandidateEvent_->AddListener(handler, "");
}

std::unique_ptr<disposable::IDisposable> IceAgent::RegisterOnIceConnectionStateChangeHandler(
    const StateEventHandler::InternalDelegateType& handler) {
    return connectionStateEvent_->AddListener(handler, "");
}

std::unique_ptr<disposable::IDisposable> IceAgent::RegisterOnIceGatheringStateChangeHandler(
    const StateEventHandler::InternalDelegateType& handler) {
    return gatheringStateEvent_->AddListener(handler, "");
}

void IceAgent::ChangeGatheringState(RtcIceGatheringStateType state) {
    if (gatheringState_.exchange(state) == state) {
        return;
    }
    gatheringStateEvent_->Trigger(shared_from_this());
}

void IceAgent::ChangeConnectionState(RtcIceConnectionStateType state) {
    if (connectionState_.exchange(state) == state) {
        return;
    }
    connectionStateEvent_->Trigger(shared_from_this());
}

bool IceAgent::HandleStunNewConnectionEvent(const std::shared_ptr<protocol::stun::StunConnection>& connection,
                                            const std::shared_ptr<network::ISocketReaderWriter>&) {
    if (peerRefused_.load() || connectionState_.load() == RtcIceConnectionStateType::kClosed) {
        return true;
    }
    const uint32_t connected = connection && connection->IsReadable() && connection->IsWriteable() ? 1 : 0;
    const auto count = static_cast<uint32_t>(d_.stunConnectionCollection->GetAddressPairToStunConnection().size());
    if (connected == count) {
        ChangeConnectionState(RtcIceConnectionStateType::kCompleted);
    } else if (connected == 1) {
        ChangeConnectionState(RtcIceConnectionStateType::kConnected);
    }
    return true;
}

bool IceAgent::TryProvideMediaAndSocketsCollection(const std::shared_ptr<const network::IIpAddressFilter>& filter,
                                                   const protocol::sdp::SdpMediaAndSocketsCollection& collection) {
    ChangeGatheringState(RtcIceGatheringStateType::kGathering);
    for (const auto& entry : collection.mediaAndSockets) {
        for (const auto& socket : entry.sockets) {
            const auto endpoint = socket ? socket->GetLocalEndpoint() : nullptr;
            if (!endpoint) {
                continue;
            }
            const boost::asio::ip::address& bound = endpoint->GetIpAddress()->GetAddress();
            for (const auto& address : d_.localAddresses) {
                // A socket bound to one address is reached only there; a wildcard one on every address
                // of its family.
                if (!SameFamily(address->GetAddress(), bound) ||
                    (!bound.is_unspecified() && address->GetAddress() != bound)) {
                    continue;
                }
                const auto line = d_.builderUtilities->CreateCandidateValueLine(
                    kGenerationExtension, kGenerationValue,
                    CalculateFoundation(SdpCandidateAttributeCandidateType::kHost, *address, nullptr,
                                        network::ProtocolType::kUdp),
                    protocol::sdp::SdpCandidateAttributeComponentIdType::kRtp, network::ProtocolType::kUdp,
                    kHostPriority, address, endpoint->GetPort(), SdpCandidateAttributeCandidateType::kHost, boost::none,
                    boost::none);
                if (auto candidate = CreateRtcIceCandidate(*line, entry.container ? entry.container->media : nullptr)) {
                    AddLocalIceCandidate(candidate);
                }
            }
        }
    }
    const bool registered = TryResolveServersAndGatherIceCandidates(filter, collection);
    if (!registered || GetConfiguration()->iceServers.empty()) {
        ChangeGatheringState(RtcIceGatheringStateType::kComplete);
    }
    return registered;
}

bool IceAgent::TryResolveServersAndGatherIceCandidates(const std::shared_ptr<const network::IIpAddressFilter>& filter,
                                                       const protocol::sdp::SdpMediaAndSocketsCollection& collection) {
    IIceServerRegistry::MediaBySocketMap mediaBySocket;
    mediaBySocket.reserve(collection.containersBySocket.size());
    for (const auto& entry : collection.containersBySocket) {
        std::vector<std::weak_ptr<protocol::sdp::SdpMedia>> medias;
        medias.reserve(entry.second.size());
        for (const auto& container : entry.second) {
            if (container) {
                medias.push_back(container->media);
            }
        }
        mediaBySocket.emplace(entry.first, std::move(medias));
    }
    const std::weak_ptr<IceAgent> weakSelf = shared_from_this();
    const auto configuration = GetConfiguration();
    if (!d_.iceServerRegistry) {
        return configuration->iceServers.empty();
    }
    return d_.iceServerRegistry->TryRegisterRemoteServers(
        configuration->iceServers, d_.managersBySocketId, d_.stunConnectionCollection, d_.dtlsContextManager,
        d_.socketRegistry, d_.server, filter, mediaBySocket,
        [weakSelf](const std::shared_ptr<network::SenderReceiverSocketAddressPair>& pair, IceServerSchemeType scheme,
                   const std::shared_ptr<network::IpAddress>& address, const network::Port& port,
                   const std::shared_ptr<network::IpAddress>& relatedAddress, const network::Port& relatedPort,
                   const std::shared_ptr<protocol::sdp::SdpMedia>& media) {
            if (const auto self = weakSelf.lock()) {
                self->HandleServerCandidate(pair, scheme, address, port, relatedAddress, relatedPort, media);
            }
        },
        [weakSelf] {
            if (const auto self = weakSelf.lock()) {
                self->ChangeGatheringState(RtcIceGatheringStateType::kComplete);
            }
        });
}

void IceAgent::HandleServerCandidate(const std::shared_ptr<network::SenderReceiverSocketAddressPair>& pair,
                                     IceServerSchemeType scheme, const std::shared_ptr<network::IpAddress>& address,
                                     const network::Port& port,
                                     const std::shared_ptr<network::IpAddress>& relatedAddress,
                                     const network::Port& relatedPort,
                                     const std::shared_ptr<protocol::sdp::SdpMedia>& media) {
    if (!address || !relatedAddress) {
        return;
    }
    const bool reflexive = scheme == IceServerSchemeType::kStun || scheme == IceServerSchemeType::kStuns;
    const auto type =
        reflexive ? SdpCandidateAttributeCandidateType::kSrflx : SdpCandidateAttributeCandidateType::kRelay;
    // The base of a server-reflexive candidate is the local address; a relayed candidate is its own base.
    const network::IpAddress& base = reflexive ? *relatedAddress : *address;
    const network::IpAddress* server = nullptr;
    if (pair && pair->GetRemoteEndpoint()) {
        server = pair->GetRemoteEndpoint()->GetIpAddress().get();
    }
    const auto line = d_.builderUtilities->CreateCandidateValueLine(
        kGenerationExtension, kGenerationValue, CalculateFoundation(type, base, server, network::ProtocolType::kUdp),
        protocol::sdp::SdpCandidateAttributeComponentIdType::kRtp, network::ProtocolType::kUdp,
        reflexive ? kServerReflexivePriority : kRelayedPriority, address, port, type, relatedAddress, relatedPort);
    if (auto candidate = CreateRtcIceCandidate(*line, media)) {
        AddLocalIceCandidate(candidate);
    }
}

std::shared_ptr<RtcIceCandidate> IceAgent::CreateRtcIceCandidate(
    const protocol::sdp::ISdpLineValue& line, const std::shared_ptr<protocol::sdp::SdpMedia>& media) const {
    if (!media) {
        return nullptr;
    }
    std::string text;
    if (!d_.lineCodecs->GetWriter(protocol::sdp::SdpLineValueType::kAttribute).TryWrite(line, &text)) {
        return nullptr;
    }
    boost::optional<std::string> mid;
    std::string value;
    if (protocol::sdp::SdpAccessHelper::TryGetMid(media, &value)) {
        mid = std::move(value);
    }
    return std::make_shared<RtcIceCandidate>(std::move(text), std::move(mid),
                                             static_cast<uint16_t>(media->GetIndexInParentSdp()));
}

void IceAgent::AddLocalIceCandidate(const std::shared_ptr<RtcIceCandidate>& candidate) {
    localCandidates_.PushFront(std::shared_ptr<RtcIceCandidate>(candidate));
    RTCPeerConnectionIceEventInit init;
    init.candidate = candidate;
    iceCandidateEvent_->Trigger(std::make_shared<RtcPeerConnectionIceEvent>(init), shared_from_this());
}

std::unique_ptr<disposable::IDisposable> IceAgent::InitializeDtlsContextManager(
    const std::shared_ptr<const protocol::dtls::IDtlsSessionDescription>& remoteDescription) {
    // The DTLS handler checks the peer's certificate against this description before any key is exported
    // and reports a refused peer as a failed handshake; this listener fails the connection on it.
    const std::weak_ptr<IceAgent> weakSelf = shared_from_this();
    const std::weak_ptr<const protocol::dtls::IDtlsSessionDescription> weakDescription = remoteDescription;
    return d_.dtlsContextManager->RegisterDtlsHandshakeFailedHandler(
        [weakSelf, weakDescription](const std::shared_ptr<network::SenderReceiverSocketAddressPair>& pair,
                                    const std::string& reason) {
            const auto self = weakSelf.lock();
            if (self && weakDescription.lock()) {
                self->HandleDtlsHandshakeFailure(pair, reason);
            }
            return true;
        });
}

void IceAgent::HandleDtlsHandshakeFailure(const std::shared_ptr<network::SenderReceiverSocketAddressPair>& pair,
                                          const std::string& reason) {
    if (d_.logger) {
        TAVRIN_LOG_THROTTLED_SITE(d_.logger, Warn, std::chrono::seconds(2))
            << "Fingerprint failed for [" << (pair ? pair->GetName() : std::string("N/A")) << "]: " << reason;
    }
    peerRefused_.store(true);
    if (connectionState_.load() != RtcIceConnectionStateType::kClosed) {
        ChangeConnectionState(RtcIceConnectionStateType::kFailed);
    }
}

}  // namespace webrtc
}  // namespace tavrin
