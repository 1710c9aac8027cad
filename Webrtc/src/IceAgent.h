/*
 * Declares the agent that gathers a connection's local ICE candidates, takes in the remote ones,
 * and tracks a gathering state and a connection state. Local candidates are built for a media
 * section, put in a shared list and announced through an event, while state changes pass through
 * two private methods that have events of their own. The same object hands RTP and RTCP work to
 * the connection's message handlers. Where the remote description expects DTLS, readiness is held
 * back until a handshake has passed the fingerprint check. Creation goes through a factory,
 * because callbacks that refer to the agent need it to be owned by a shared_ptr first.
 */
#pragma once

#include "Common/Event/EventHandlerFactory.h"
#include "Common/Logging/Logger.h"
#include "Common/Network/IpAddress.h"
#include "Protocol/Rtp/IConnectionMessageHandlers.h"
#include "Protocol/Sdp/SdpDefaultBuilderUtilities.h"
#include "Protocol/Sdp/SdpLineValueCodecFactory.h"
#include "Webrtc/IIceAgent.h"
#include "Webrtc/IIceServerRegistry.h"
#include "Webrtc/IMediaStreamBuilderTransport.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tavrin {
namespace webrtc {

// The ICE agent of one peer connection. No lock of its own: the states are atomic, the candidate list
// and the events are thread-safe; events are raised on the thread that causes them. It is also the
// media-stream builder's way to the connection's RTP and RTCP message handlers, when it has them.
class IceAgent final : public IIceAgent,
                       public IMediaStreamBuilderTransport,
                       public std::enable_shared_from_this<IceAgent> {
public:
    // Passed by value and kept whole in d_, so a caller can move its set in. Pointers to const
    // mark collaborators the agent only reads; the others are shared and can be changed through
    // it.
    struct Dependencies {
        std::vector<std::shared_ptr<network::IpAddress>> localAddresses;
        std::shared_ptr<IIceServerRegistry> iceServerRegistry;
        std::shared_ptr<const protocol::sdp::SdpLineValueCodecFactory> lineCodecs;
        std::shared_ptr<const protocol::sdp::SdpDefaultBuilderUtilities> builderUtilities;
        std::shared_ptr<const event::EventHandlerFactory> eventHandlerFactory;
        std::shared_ptr<const WebrtcManagersBySocketId> managersBySocketId;
        std::shared_ptr<protocol::stun::StunConnectionCollection> stunConnectionCollection;
        std::shared_ptr<protocol::dtls::IDtlsContextManager> dtlsContextManager;
        std::shared_ptr<network::ISocketManager> socketManager;
        std::shared_ptr<SocketRegistry> socketRegistry;
        std::shared_ptr<network::IServer> server;
        std::shared_ptr<RtcConfiguration> configuration;
        std::shared_ptr<logging::Logger> logger;
        // Those of the socket registry's managers; without them the transport operations do nothing.
        std::shared_ptr<protocol::rtp::IConnectionMessageHandlers> connectionMessageHandlers;
    };

    // Type preferences of RFC 8445 with local preference 64256 and component 1; host is 2130379007.
    static constexpr uint32_t kHostPriority = 0x7EFB00FFu;
    // Type preference 0x64 is 100, so 100 * 2^24 + 64256 * 2^8 + 255 = 1694171391: below host and
    // above relayed, which makes a direct path win when several work.
    static constexpr uint32_t kServerReflexivePriority = 0x64FB00FFu;
    // Type preference 0 leaves only 64256 * 2^8 + 255 = 16449791, the lowest of the three, so a
    // relay is the last choice.
    static constexpr uint32_t kRelayedPriority = 0x00FB00FFu;

    // The way to obtain an agent: shared_from_this works only once a shared_ptr owns the object,
    // so wiring that needs it cannot run inside the constructor.
    static std::shared_ptr<IceAgent> CreateIceAgent(Dependencies dependencies);

    // The RFC 8445 foundation: equal for candidates of one type, base address, server and transport.
    static std::string CalculateFoundation(protocol::sdp::SdpCandidateAttributeCandidateType type,
                                           const network::IpAddress& base, const network::IpAddress* server,
                                           network::ProtocolType transport);

    void UpdateIce(const std::shared_ptr<RtcConfiguration>& configuration) override;
    bool AddIceCandidate(const std::shared_ptr<RtcIceCandidate>& candidate,
                         std::shared_ptr<protocol::sdp::SdpCandidateAttributeValue>* out) override;
    // Returns a reference into the agent, not a copy: it is valid only while the agent lives, and
    // the list can grow while the caller reads it.
    const LocalCandidateList& GetLocalIceCandidates() const override { return localCandidates_; }
    // A snapshot that may be stale on return. The two states are separate atomics, so reading both
    // does not give a pair from one moment.
    RtcIceGatheringStateType GetIceGatheringState() const override { return gatheringState_.load(); }
    // Goes through ChangeGatheringState instead of storing into the atomic, so a change from
    // outside takes the same path as one from within.
    void SetIceGatheringState(RtcIceGatheringStateType state) override { ChangeGatheringState(state); }
    RtcIceConnectionStateType GetIceConnectionState() const override { return connectionState_.load(); }
    // d_ is const, so this and the other getters that read it return the same pointer for the
    // agent's whole life and need no synchronisation.
    std::shared_ptr<protocol::stun::StunConnectionCollection> GetStunConnectionCollection() const override {
        return d_.stunConnectionCollection;
    }
    // The caller shares ownership of the configuration it gets, so one fetched before UpdateIce
    // stays valid afterwards but may no longer be the current one.
    std::shared_ptr<RtcConfiguration> GetConfiguration() const override;
    // Closing is a state change like the others, so handlers of the connection state can run
    // inside this call, on the caller's thread.
    void Close() override { ChangeConnectionState(RtcIceConnectionStateType::kClosed); }
    // The caller owns the returned handle. Since the event is raised on the thread that causes it,
    // a slow handler holds up that thread.
    std::unique_ptr<disposable::IDisposable> RegisterOnIceCandidateHandler(
        const IceCandidateEventHandler::InternalDelegateType& handler) override;
    std::unique_ptr<disposable::IDisposable> RegisterOnIceConnectionStateChangeHandler(
        const StateEventHandler::InternalDelegateType& handler) override;
    std::unique_ptr<disposable::IDisposable> RegisterOnIceGatheringStateChangeHandler(
        const StateEventHandler::InternalDelegateType& handler) override;
    std::shared_ptr<protocol::dtls::IDtlsContextManager> GetDtlsContextManager() const override {
        return d_.dtlsContextManager;
    }
    std::shared_ptr<network::ISocketManager> GetSocketManager() const override { return d_.socketManager; }
    std::shared_ptr<SocketRegistry> GetSocketRegistry() const override { return d_.socketRegistry; }
    std::shared_ptr<network::IServer> GetServer() const override { return d_.server; }
    std::shared_ptr<const WebrtcManagersBySocketId> GetWebrtcManagersBySocketId() const override {
        return d_.managersBySocketId;
    }
    bool TryProvideMediaAndSocketsCollection(const std::shared_ptr<const network::IIpAddressFilter>& filter,
                                             const protocol::sdp::SdpMediaAndSocketsCollection& collection) override;
    std::unique_ptr<disposable::IDisposable> InitializeDtlsContextManager(
        const std::shared_ptr<const protocol::dtls::IDtlsSessionDescription>& remoteDescription) override;

    // IMediaStreamBuilderTransport
    std::shared_ptr<protocol::dtls::IDtlsSessionDescription> CreateDtlsSessionDescription(
        const std::shared_ptr<protocol::sdp::Sdp>& sdp) const override;
    std::unique_ptr<disposable::IDisposable> RegisterRtpHandshakeComplete(const SocketIdListener& listener) override;
    std::unique_ptr<disposable::IDisposable> RegisterRtcpHandshakeComplete(const SocketIdListener& listener) override;
    // The switch is the connection's: it holds for every section until its last result is disposed.
    std::unique_ptr<disposable::IDisposable> AcceptRtpWithoutStunConnection(
        const std::shared_ptr<protocol::sdp::SdpMedia>& remoteMedia) override;
    std::shared_ptr<protocol::rtp::IFirstValidPacketNotifier> GetFirstValidPacketNotifier() const override;
    bool IsDtlsActive(const std::shared_ptr<protocol::sdp::SdpMedia>& localMedia,
                      const std::shared_ptr<protocol::sdp::SdpMedia>& remoteMedia) const override;
    std::unique_ptr<disposable::IDisposable> AddRtpStream(
        const std::shared_ptr<protocol::sdp::SdpMedia>& streamMedia,
        const std::shared_ptr<protocol::sdp::SdpMedia>& localMedia,
        const std::shared_ptr<protocol::sdp::SdpMedia>& remoteMedia,
        const std::shared_ptr<protocol::rtp::IRtpMessageSourceWithFeedback>& source) override;
    // The result comes in two parts: the bool, and a handle written through the pointer. Assigning
    // a unique_ptr destroys what it held, so the variable passed in should not contain a
    // registration that is still wanted.
    bool TryAddRtcpOrigin(const std::shared_ptr<protocol::rtcp::IRtcpSourceOrigin>& origin,
                          const std::shared_ptr<protocol::sdp::SdpMedia>& remoteMedia,
                          std::unique_ptr<disposable::IDisposable>* registration) override;
    bool TryAddRtcpSubscription(const std::vector<protocol::rtp::parsing::RtpSsrc>& ssrcs,
                                const std::shared_ptr<protocol::rtcp::IRtcpSourceSubscription>& subscription,
                                const std::shared_ptr<protocol::sdp::SdpMedia>& remoteMedia,
                                std::unique_ptr<disposable::IDisposable>* registration) override;
    void InitializeRtcp(const std::shared_ptr<protocol::rtp::RtpStatisticsKeyLookup>& keyLookup,
                        const std::shared_ptr<protocol::rtcp::NtpTimeStampConverterCollection>& converters,
                        const std::shared_ptr<protocol::sdp::Sdp>& remoteSdp) override;
    void SetDtlsContextRetriever(const std::vector<std::shared_ptr<protocol::sdp::SdpMedia>>& originMedias) override;
    // The future keeps the section's gate: dropping it ends the gate's registrations.
    std::shared_ptr<threading::IFuture<void>> CreateHandshakeStatusFuture(
        const std::shared_ptr<protocol::sdp::SdpMedia>& media) override;

    // Public although CreateIceAgent is the intended entry. An agent built directly, without a
    // shared_ptr owner, has no working shared_from_this.
    explicit IceAgent(Dependencies dependencies);

private:
    void Initialize();
    bool HandleStunNewConnectionEvent(const std::shared_ptr<protocol::stun::StunConnection>& connection,
                                      const std::shared_ptr<network::ISocketReaderWriter>& socket);
    void HandleServerCandidate(const std::shared_ptr<network::SenderReceiverSocketAddressPair>& pair,
                               IceServerSchemeType scheme, const std::shared_ptr<network::IpAddress>& address,
                               const network::Port& port, const std::shared_ptr<network::IpAddress>& relatedAddress,
                               const network::Port& relatedPort, const std::shared_ptr<protocol::sdp::SdpMedia>& media);
    void HandleDtlsHandshakeFailure(const std::shared_ptr<network::SenderReceiverSocketAddressPair>& pair,
                                    const std::string& reason);
    // Runs the action now, or once a DTLS handshake has passed the fingerprint check where the remote
    // section (any remote section without one) expects DTLS.
    void WhenDtlsVerified(const protocol::sdp::SdpMedia* section, std::function<void()> action);
    void HandleDtlsVerified();
    // Takes the registration as a function, from listener to handle, so that one wrapper can serve
    // both the RTP and the RTCP handshake events.
    std::unique_ptr<disposable::IDisposable> RegisterVerified(
        const std::function<std::unique_ptr<disposable::IDisposable>(const SocketIdListener&)>& registration,
        const SocketIdListener& listener);
    bool TryResolveServersAndGatherIceCandidates(const std::shared_ptr<const network::IIpAddressFilter>& filter,
                                                 const protocol::sdp::SdpMediaAndSocketsCollection& collection);
    // Const, so it can build a candidate but not add it to localCandidates_; AddLocalIceCandidate
    // is the separate step for that.
    std::shared_ptr<RtcIceCandidate> CreateRtcIceCandidate(const protocol::sdp::ISdpLineValue& line,
                                                           const std::shared_ptr<protocol::sdp::SdpMedia>& media) const;
    void AddLocalIceCandidate(const std::shared_ptr<RtcIceCandidate>& candidate);
    // The atomic keeps the stored value whole but does not tie it to the event that follows. With
    // no lock around both, two threads changing the state at once can have their handlers run in
    // either order.
    void ChangeGatheringState(RtcIceGatheringStateType state);
    void ChangeConnectionState(RtcIceConnectionStateType state);

    // Declared first, so it is ready when the members below are initialised and is destroyed after
    // them. Its configuration stays the initial one; a later one can only live in configuration_.
    const Dependencies d_;
    const std::shared_ptr<IceCandidateEventHandler> iceCandidateEvent_;
    const std::shared_ptr<StateEventHandler> connectionStateEvent_;
    const std::shared_ptr<StateEventHandler> gatheringStateEvent_;
    std::shared_ptr<RtcConfiguration> configuration_;  // atomic access only
    // Both states start through their initialisers, so no event is raised for kNew.
    std::atomic<RtcIceGatheringStateType> gatheringState_{RtcIceGatheringStateType::kNew};
    std::atomic<RtcIceConnectionStateType> connectionState_{RtcIceConnectionStateType::kNew};
    // A refused DTLS peer fails the connection for good: later STUN connections do not revive it.
    std::atomic<bool> peerRefused_{false};
    // The local description may offer SDES keys beside DTLS, so the handlers' own expectations can miss a
    // handshake the remote description asks for: readiness waits for it here too.
    struct DtlsVerification {
        // Guards the fields below together. It is not recursive: an action run while it is held
        // must not lock it again.
        std::mutex mutex;
        // With {true, false}, work for section 0 waits, work for section 1 runs at once, and work
        // without a section waits because one of them expects DTLS. vector<bool> packs its
        // elements, so even writes to different sections need the lock.
        std::vector<bool> expected;  // per remote section
        // One flag for the whole connection: a single verified handshake releases the work of all
        // sections.
        bool verified = false;
        std::vector<std::function<void()>> waiting;
    };
    // Held by shared_ptr, so a callback can keep this block alive by itself without keeping the
    // agent alive.
    const std::shared_ptr<DtlsVerification> dtlsVerification_ = std::make_shared<DtlsVerification>();
    LocalCandidateList localCandidates_;
    // Declared last and so destroyed first, while the events and states above still exist. A
    // callback registered here must not own the agent through a shared_ptr: the two would keep
    // each other alive. The vector has no lock, so it must not be changed from two threads at
    // once.
    std::vector<std::unique_ptr<disposable::IDisposable>> registrations_;
};

}  // namespace webrtc
}  // namespace tavrin
