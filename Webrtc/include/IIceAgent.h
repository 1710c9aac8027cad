#pragma once

#include "Common/Container/ThreadsafeList.h"
#include "Common/Disposable/IDisposable.h"
#include "Common/Event/EventHandler.h"
#include "Common/Network/IIpAddressFilter.h"
#include "Common/Network/IServer.h"
#include "Common/Network/ISocketManager.h"
#include "Protocol/Dtls/IDtlsContextManager.h"
#include "Protocol/Dtls/IDtlsMediaDescription.h"
#include "Protocol/Sdp/SdpCandidateAttributeValue.h"
#include "Protocol/Sdp/SdpMediaAndSocketsCollection.h"
#include "Protocol/Stun/StunConnectionCollection.h"
#include "Webrtc/RtcIceCandidate.h"
#include "Webrtc/RtcIceConnectionStateType.h"
#include "Webrtc/RtcIceGatheringStateType.h"
#include "Webrtc/RtcPeerConnectionIceEvent.h"

#include <memory>

namespace tavrin {
namespace webrtc {

class RtcConfiguration;
class SocketRegistry;
struct WebrtcManagersBySocketId;

// The ICE agent of one peer connection: local candidates, the gathering and connection states, remote
// candidates, and the check of every DTLS handshake against the remote fingerprint.
class IIceAgent {
public:
    using IceCandidateEventHandler =
        event::EventHandler<const std::shared_ptr<RtcPeerConnectionIceEvent>&, const std::shared_ptr<IIceAgent>&>;
    using StateEventHandler = event::EventHandler<const std::shared_ptr<IIceAgent>&>;
    using LocalCandidateList = container::ThreadsafeList<std::shared_ptr<RtcIceCandidate>>;

    virtual ~IIceAgent() = default;

    // Replaces the configuration; the next gathering uses it.
    virtual void UpdateIce(const std::shared_ptr<RtcConfiguration>& configuration) = 0;
    // Parses a remote candidate; true with *out set when it is a candidate attribute.
    virtual bool AddIceCandidate(const std::shared_ptr<RtcIceCandidate>& candidate,
                                 std::shared_ptr<protocol::sdp::SdpCandidateAttributeValue>* out) = 0;
    // Newest first.
    virtual const LocalCandidateList& GetLocalIceCandidates() const = 0;
    virtual RtcIceGatheringStateType GetIceGatheringState() const = 0;
    virtual void SetIceGatheringState(RtcIceGatheringStateType state) = 0;
    virtual RtcIceConnectionStateType GetIceConnectionState() const = 0;
    virtual std::shared_ptr<protocol::stun::StunConnectionCollection> GetStunConnectionCollection() const = 0;
    virtual std::shared_ptr<RtcConfiguration> GetConfiguration() const = 0;
    // The connection state becomes kClosed.
    virtual void Close() = 0;
    virtual std::unique_ptr<disposable::IDisposable> RegisterOnIceCandidateHandler(
        const IceCandidateEventHandler::InternalDelegateType& handler) = 0;
    virtual std::unique_ptr<disposable::IDisposable> RegisterOnIceConnectionStateChangeHandler(
        const StateEventHandler::InternalDelegateType& handler) = 0;
    virtual std::unique_ptr<disposable::IDisposable> RegisterOnIceGatheringStateChangeHandler(
        const StateEventHandler::InternalDelegateType& handler) = 0;
    virtual std::shared_ptr<protocol::dtls::IDtlsContextManager> GetDtlsContextManager() const = 0;
    virtual std::shared_ptr<network::ISocketManager> GetSocketManager() const = 0;
    virtual std::shared_ptr<SocketRegistry> GetSocketRegistry() const = 0;
    virtual std::shared_ptr<network::IServer> GetServer() const = 0;
    virtual std::shared_ptr<const WebrtcManagersBySocketId> GetWebrtcManagersBySocketId() const = 0;
    // With the local description: host candidates at once, then the configured servers.
    virtual bool TryProvideMediaAndSocketsCollection(const std::shared_ptr<const network::IIpAddressFilter>& filter,
                                                     const protocol::sdp::SdpMediaAndSocketsCollection& collection) = 0;
    // With both descriptions: every finished DTLS handshake is checked against the remote fingerprint for
    // as long as the result is kept.
    virtual std::unique_ptr<disposable::IDisposable> InitializeDtlsContextManager(
        const std::shared_ptr<const protocol::dtls::IDtlsSessionDescription>& remoteDescription) = 0;
};

}  // namespace webrtc
}  // namespace tavrin
