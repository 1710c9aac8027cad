#pragma once

#include "Common/Observable/IObservable.h"
#include "Webrtc/AddMediaStreamKey.h"
#include "Webrtc/IMediaStream.h"
#include "Webrtc/IRtcPeerConnection.h"
#include "Webrtc/IStatisticsRetriever.h"
#include "Webrtc/PeerConnectionError.h"
#include "Webrtc/RtcIceCandidate.h"
#include "Webrtc/RtcIceGatheringStateType.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace tavrin {
namespace webrtc {

class RtcOfferOptions;
class RtcSessionDescription;

// The peer-connection half of the in-process request interface: every request acts directly on the
// connection it is given, on the calling thread.
class IPeerConnectionRequestHandler {
public:
    using DescriptionObservable =
        observable::IObservable<std::shared_ptr<RtcSessionDescription>, std::shared_ptr<PeerConnectionError>>;
    using AddCandidatesObservable = observable::IObservable<bool, std::shared_ptr<PeerConnectionError>>;
    using MediaStreams = std::vector<std::shared_ptr<IMediaStream>>;
    using Candidates = std::vector<std::shared_ptr<RtcIceCandidate>>;

    virtual ~IPeerConnectionRequestHandler() = default;

    // Cold: nothing reaches the connection before a subscription, and every subscription asks again.
    virtual std::shared_ptr<DescriptionObservable> HandleCreateAnswer(
        const std::shared_ptr<IRtcPeerConnection>& peerConnection,
        const std::shared_ptr<RtcOfferOptions>& options) const = 0;
    virtual std::shared_ptr<DescriptionObservable> HandleCreateOffer(
        const std::shared_ptr<IRtcPeerConnection>& peerConnection,
        const std::shared_ptr<RtcOfferOptions>& options) const = 0;
    // False only when the connection reports the failure before its call returns.
    virtual bool TryHandleSetLocalSdp(const std::shared_ptr<IRtcPeerConnection>& peerConnection,
                                      const std::shared_ptr<RtcSessionDescription>& description) const = 0;
    virtual bool TryHandleSetRemoteSdp(const std::shared_ptr<IRtcPeerConnection>& peerConnection,
                                       const std::shared_ptr<RtcSessionDescription>& description) const = 0;
    virtual bool TryHandleLocalStreamsListRequest(const std::shared_ptr<IRtcPeerConnection>& peerConnection,
                                                  MediaStreams* streams) const = 0;
    // Leaves the streams as given until every sending remote track announces its SSRC.
    virtual bool TryHandleRemoteStreamsListRequest(const std::shared_ptr<IRtcPeerConnection>& peerConnection,
                                                   MediaStreams* streams) const = 0;
    // False, and nothing added, when a key names no stream of the stream manager.
    virtual bool TryHandleAddMediaStreamRequest(const std::shared_ptr<IRtcPeerConnection>& peerConnection,
                                                const std::vector<AddMediaStreamKey>& keys) const = 0;
    virtual std::shared_ptr<IStatisticsRetriever::StatisticsObservable> TryHandleStatisticsListRequest(
        const std::shared_ptr<IRtcPeerConnection>& peerConnection) const = 0;
    // Appends the local candidates to what the vector holds.
    virtual bool TryHandleCandidatesListRequest(const std::shared_ptr<IRtcPeerConnection>& peerConnection,
                                                RtcIceGatheringStateType* state, Candidates* candidates) const = 0;
    // Cold: one true per accepted candidate, completion after the last, or the first error.
    virtual std::shared_ptr<AddCandidatesObservable> HandleAddCandidatesRequest(
        const std::shared_ptr<IRtcPeerConnection>& peerConnection, const Candidates& candidates) const = 0;
    virtual void HandleSetBitrateLimitRequest(const std::shared_ptr<IRtcPeerConnection>& peerConnection,
                                              const uint64_t& limit) const = 0;
    virtual void HandleRemoveBitrateLimitRequest(const std::shared_ptr<IRtcPeerConnection>& peerConnection) const = 0;
};

}  // namespace webrtc
}  // namespace tavrin
