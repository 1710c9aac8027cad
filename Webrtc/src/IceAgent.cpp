#include "IceAgent.h"

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Disposable/DisposableList.h"
#include "Common/Disposable/NullDisposable.h"
#include "Common/Logging/LogStatement.h"
#include "Protocol/Dtls/OpenSslDtlsHandlerFactory.h"
#include "Protocol/Dtls/SdpDtlsMediaDescription.h"
#include "Protocol/Sdp/SdpAccessHelper.h"
#include "Protocol/Sdp/SdpAttributeLineValue.h"
#include "Protocol/Sdp/SdpCandidateAttributeValue.h"
#include "Protocol/Sdp/SdpToolVersionHelper.h"

#include <boost/asio/ip/address.hpp>

#include <algorithm>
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
    // and reports a refused peer as a failed handshake; this listener fails the connection on it. A
    // handshake is announced complete only once it passed that check.
    const std::weak_ptr<IceAgent> weakSelf = shared_from_this();
    const std::weak_ptr<const protocol::dtls::IDtlsSessionDescription> weakDescription = remoteDescription;
    {
        std::vector<bool> expected;
        for (const auto& section : remoteDescription->GetMediaDescriptions()) {
            expected.push_back(section->UsesSecureRtpProfile() && section->GetCryptoAttributeCount() == 0);
        }
        std::lock_guard<std::mutex> lock(dtlsVerification_->mutex);
        dtlsVerification_->expected = std::move(expected);
    }
    auto registrations = std::make_unique<disposable::DisposableList>();
    registrations->AddDisposable(d_.dtlsContextManager->RegisterDtlsHandshakeFailedHandler(
        [weakSelf, weakDescription](const std::shared_ptr<network::SenderReceiverSocketAddressPair>& pair,
                                    const std::string& reason) {
            const auto self = weakSelf.lock();
            if (self && weakDescription.lock()) {
                self->HandleDtlsHandshakeFailure(pair, reason);
            }
            return true;
        }));
    registrations->AddDisposable(d_.dtlsContextManager->RegisterDtlsHandshakeCompleteHandler(
        protocol::dtls::IceComponentId::kRtp,
        [weakSelf](const std::shared_ptr<network::SenderReceiverSocketAddressPair>&,
                   const std::shared_ptr<protocol::dtls::DtlsContextInformation>&) {
            if (const auto self = weakSelf.lock()) {
                self->HandleDtlsVerified();
            }
            return true;
        }));
    return registrations;
}

void IceAgent::WhenDtlsVerified(const protocol::sdp::SdpMedia* section, std::function<void()> action) {
    {
        std::lock_guard<std::mutex> lock(dtlsVerification_->mutex);
        const auto& expected = dtlsVerification_->expected;
        bool needed = false;
        if (section == nullptr) {
            needed = std::find(expected.begin(), expected.end(), true) != expected.end();
        } else {
            const auto index = section->GetIndexInParentSdp();
            needed = index < expected.size() && expected[index];
        }
        if (needed && !dtlsVerification_->verified) {
            dtlsVerification_->waiting.push_back(std::move(action));
            return;
        }
    }
    action();
}

void IceAgent::HandleDtlsVerified() {
    std::vector<std::function<void()>> waiting;
    {
        std::lock_guard<std::mutex> lock(dtlsVerification_->mutex);
        dtlsVerification_->verified = true;
        waiting.swap(dtlsVerification_->waiting);
    }
    for (const auto& action : waiting) {
        action();
    }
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

// ---- the transport of the media-stream builder ----------------------------------------------------

namespace tavrin {
namespace webrtc {
namespace {

// The gate's void form: owns the gate, so that the gate lives exactly as long as whoever waits on it.
class GateFuture final : public threading::IFuture<void> {
public:
    GateFuture(std::shared_ptr<threading::ISharedFuture<void>> inner,
               std::shared_ptr<threading::IFutureContinuation> continuation,
               std::shared_ptr<protocol::rtp::HandshakeStatusFuture> gate)
        : inner_(std::move(inner)), continuation_(std::move(continuation)), gate_(std::move(gate)) {}

    void Visit(const threading::ResultVisitor<void>& visitor) override { inner_->Visit(visitor); }
    void MoveVisit(const threading::MoveResultVisitor<void>& visitor) override { inner_->MoveVisit(visitor); }
    void Wait() override { inner_->Wait(); }
    threading::FutureStatus WaitFor(const std::chrono::microseconds& timeout) override {
        return inner_->WaitFor(timeout);
    }
    void AddContinuation(const std::weak_ptr<threading::IFutureContinuation>& continuation) override {
        inner_->AddContinuation(continuation);
    }
    const threading::FutureFactory& GetFutureFactory() const override { return inner_->GetFutureFactory(); }
    void Print(std::ostream* stream) const override { *stream << "HandshakeStatusFuture[" << *inner_ << "]"; }

private:
    const std::shared_ptr<threading::ISharedFuture<void>> inner_;
    const std::shared_ptr<threading::IFutureContinuation> continuation_;
    const std::shared_ptr<protocol::rtp::HandshakeStatusFuture> gate_;
};

}  // namespace

std::shared_ptr<protocol::dtls::IDtlsSessionDescription> IceAgent::CreateDtlsSessionDescription(
    const std::shared_ptr<protocol::sdp::Sdp>& sdp) const {
    return std::make_shared<protocol::dtls::SdpDtlsSessionDescription>(sdp);
}

std::unique_ptr<disposable::IDisposable> IceAgent::RegisterRtpHandshakeComplete(const SocketIdListener& listener) {
    if (!d_.connectionMessageHandlers) {
        return std::make_unique<disposable::NullDisposable>();
    }
    return RegisterVerified(
        [this](const SocketIdListener& inner) {
            return d_.connectionMessageHandlers->RegisterRtpHandshakeComplete(inner);
        },
        listener);
}

std::unique_ptr<disposable::IDisposable> IceAgent::RegisterRtcpHandshakeComplete(const SocketIdListener& listener) {
    if (!d_.connectionMessageHandlers) {
        return std::make_unique<disposable::NullDisposable>();
    }
    return RegisterVerified(
        [this](const SocketIdListener& inner) {
            return d_.connectionMessageHandlers->RegisterRtcpHandshakeComplete(inner);
        },
        listener);
}

std::unique_ptr<disposable::IDisposable> IceAgent::RegisterVerified(
    const std::function<std::unique_ptr<disposable::IDisposable>(const SocketIdListener&)>& registration,
    const SocketIdListener& listener) {
    // A listener deferred until the verification is not called once its registration is gone.
    const auto registered = std::make_shared<std::atomic<bool>>(true);
    const std::weak_ptr<IceAgent> weakSelf = shared_from_this();
    auto registrations = std::make_unique<disposable::DisposableList>();
    registrations->AddDisposable(registration([weakSelf, registered, listener](const network::SocketId& socketId) {
        const auto self = weakSelf.lock();
        if (!self || !listener) {
            return;
        }
        self->WhenDtlsVerified(nullptr, [registered, listener, socketId] {
            if (registered->load()) {
                listener(socketId);
            }
        });
    }));
    registrations->AddDisposable(
        disposable::DisposableFactory().CreateAnyDisposable([registered] { registered->store(false); }));
    return registrations;
}

std::unique_ptr<disposable::IDisposable> IceAgent::AcceptRtpWithoutStunConnection(
    const std::shared_ptr<protocol::sdp::SdpMedia>& /*remoteMedia*/) {
    if (!d_.connectionMessageHandlers) {
        return std::make_unique<disposable::NullDisposable>();
    }
    return d_.connectionMessageHandlers->AcceptRtpWithoutStunConnection();
}

std::shared_ptr<protocol::rtp::IFirstValidPacketNotifier> IceAgent::GetFirstValidPacketNotifier() const {
    return d_.connectionMessageHandlers ? d_.connectionMessageHandlers->GetFirstValidPacketNotifier() : nullptr;
}

bool IceAgent::IsDtlsActive(const std::shared_ptr<protocol::sdp::SdpMedia>& localMedia,
                            const std::shared_ptr<protocol::sdp::SdpMedia>& remoteMedia) const {
    return protocol::dtls::OpenSslDtlsHandlerFactory::IsActive(
        std::make_shared<protocol::dtls::SdpDtlsMediaDescription>(localMedia),
        std::make_shared<protocol::dtls::SdpDtlsMediaDescription>(remoteMedia));
}

std::unique_ptr<disposable::IDisposable> IceAgent::AddRtpStream(
    const std::shared_ptr<protocol::sdp::SdpMedia>& streamMedia,
    const std::shared_ptr<protocol::sdp::SdpMedia>& localMedia,
    const std::shared_ptr<protocol::sdp::SdpMedia>& remoteMedia,
    const std::shared_ptr<protocol::rtp::IRtpMessageSourceWithFeedback>& source) {
    if (!d_.connectionMessageHandlers) {
        return nullptr;
    }
    return d_.connectionMessageHandlers->AddRtpStream(streamMedia, localMedia, remoteMedia, source);
}

bool IceAgent::TryAddRtcpOrigin(const std::shared_ptr<protocol::rtcp::IRtcpSourceOrigin>& origin,
                                const std::shared_ptr<protocol::sdp::SdpMedia>& remoteMedia,
                                std::unique_ptr<disposable::IDisposable>* registration) {
    return d_.connectionMessageHandlers &&
           d_.connectionMessageHandlers->TryAddRtcpOrigin(origin, remoteMedia, registration);
}

bool IceAgent::TryAddRtcpSubscription(const std::vector<protocol::rtp::parsing::RtpSsrc>& ssrcs,
                                      const std::shared_ptr<protocol::rtcp::IRtcpSourceSubscription>& subscription,
                                      const std::shared_ptr<protocol::sdp::SdpMedia>& remoteMedia,
                                      std::unique_ptr<disposable::IDisposable>* registration) {
    return d_.connectionMessageHandlers &&
           d_.connectionMessageHandlers->TryAddRtcpSubscription(ssrcs, subscription, remoteMedia, registration);
}

void IceAgent::InitializeRtcp(const std::shared_ptr<protocol::rtp::RtpStatisticsKeyLookup>& keyLookup,
                              const std::shared_ptr<protocol::rtcp::NtpTimeStampConverterCollection>& converters,
                              const std::shared_ptr<protocol::sdp::Sdp>& remoteSdp) {
    if (!d_.connectionMessageHandlers) {
        return;
    }
    // The remote tool's version decides how the RTCP of older peers is read.
    auto tools = remoteSdp ? protocol::sdp::SdpAccessHelper::GetTools(remoteSdp)
                           : protocol::sdp::SdpAccessHelper::ToolVersions();
    d_.connectionMessageHandlers->InitializeRtcp(keyLookup, converters,
                                                 std::make_shared<const protocol::sdp::SdpToolVersionHelper>(tools));
}

void IceAgent::SetDtlsContextRetriever(const std::vector<std::shared_ptr<protocol::sdp::SdpMedia>>& originMedias) {
    if (d_.connectionMessageHandlers) {
        d_.connectionMessageHandlers->SetDtlsContextRetriever(originMedias);
    }
}

std::shared_ptr<threading::IFuture<void>> IceAgent::CreateHandshakeStatusFuture(
    const std::shared_ptr<protocol::sdp::SdpMedia>& media) {
    if (!d_.connectionMessageHandlers || !media) {
        return nullptr;
    }
    auto gate = d_.connectionMessageHandlers->CreateHandshakeStatusFuture(media);
    const auto pair = gate->GetHandshakeCompleteFuture();
    const threading::FutureFactory& factory = pair->GetFutureFactory();
    auto promise = factory.CreatePromise<void>("Handshake Complete");
    auto opened = promise->GetFuture()->Share();
    // Holds the gate's future, not the gate: a failed gate fails the void future with its error.
    auto continuation = factory.CreateContinuation<protocol::rtp::HandshakeStatusFuture::AddressPair, void>(
        [pair, weakSelf = std::weak_ptr<IceAgent>(shared_from_this()),
         weakMedia = std::weak_ptr<protocol::sdp::SdpMedia>(media)](
            const threading::IFuture<protocol::rtp::HandshakeStatusFuture::AddressPair>&,
            const std::shared_ptr<threading::IPromise<void>>& done) {
            pair->Get();
            const auto self = weakSelf.lock();
            const auto section = weakMedia.lock();
            if (!self || !section) {
                done->Resolve();
                return;
            }
            self->WhenDtlsVerified(section.get(), [done] { done->Resolve(); });
        },
        promise, pair);
    pair->AddContinuation(continuation);
    return std::make_shared<GateFuture>(std::move(opened), std::move(continuation), std::move(gate));
}

}  // namespace webrtc
}  // namespace tavrin
