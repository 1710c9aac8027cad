/*
 * Carries out requests on a peer connection that the caller passes in with each call, from
 * creating and setting descriptions to listing streams, adding candidates and changing bitrate
 * limits. Outcomes come back as a bool, with output pointers where there is data to return, or as
 * an observable where the result may arrive later; the bitrate requests return nothing. The
 * request methods are const and the services are fixed at construction, so no request leaves a
 * field changed for the next one.
 */
#pragma once

#include "Webrtc/IPeerConnectionRequestHandler.h"

#include <atomic>
#include <memory>

namespace tavrin {
namespace disposable {
// Declared by name only, which is enough for the shared pointers and references below. A source
// file that calls into these types needs their full definitions.
class DisposableFactory;
}
namespace logging {
class Logger;
}
namespace observable {
class ObservableFactory;
}
namespace protocol {
namespace bitrate {
struct BitRateOverride;
}
}  // namespace protocol
namespace webrtc {

class IStreamManager;
class MediaStreamFactory;

// Keeps no state beyond its services. Must be owned by a shared pointer: a description failure
// reported after its request returned finds the handler through a weak reference.
class PeerConnectionRequestHandler : public IPeerConnectionRequestHandler,
                                     public std::enable_shared_from_this<PeerConnectionRequestHandler> {
public:
    PeerConnectionRequestHandler(const std::shared_ptr<const IStatisticsRetriever>& statisticsRetriever,
                                 const std::shared_ptr<const IStreamManager>& streamManager,
                                 const std::shared_ptr<const MediaStreamFactory>& mediaStreamFactory,
                                 const std::shared_ptr<const observable::ObservableFactory>& observableFactory,
                                 const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
                                 const std::shared_ptr<logging::Logger>& logger);

    // A failure can arrive after this method has returned, through the callback made by
    // DescriptionErrorCallback. That is why the callback shares ownership of its atomic flag
    // instead of pointing at a local variable.
    std::shared_ptr<DescriptionObservable> HandleCreateAnswer(
        const std::shared_ptr<IRtcPeerConnection>& peerConnection,
        const std::shared_ptr<RtcOfferOptions>& options) const override;
    std::shared_ptr<DescriptionObservable> HandleCreateOffer(
        const std::shared_ptr<IRtcPeerConnection>& peerConnection,
        const std::shared_ptr<RtcOfferOptions>& options) const override;
    bool TryHandleSetLocalSdp(const std::shared_ptr<IRtcPeerConnection>& peerConnection,
                              const std::shared_ptr<RtcSessionDescription>& description) const override;
    bool TryHandleSetRemoteSdp(const std::shared_ptr<IRtcPeerConnection>& peerConnection,
                               const std::shared_ptr<RtcSessionDescription>& description) const override;
    // The list goes to *streams and the bool tells whether the request was handled, so check the
    // bool before using the list.
    bool TryHandleLocalStreamsListRequest(const std::shared_ptr<IRtcPeerConnection>& peerConnection,
                                          MediaStreams* streams) const override;
    bool TryHandleRemoteStreamsListRequest(const std::shared_ptr<IRtcPeerConnection>& peerConnection,
                                           MediaStreams* streams) const override;
    bool TryHandleAddMediaStreamRequest(const std::shared_ptr<IRtcPeerConnection>& peerConnection,
                                        const std::vector<AddMediaStreamKey>& keys) const override;
    // Despite the Try prefix there is no bool here; the observable is the whole result.
    std::shared_ptr<IStatisticsRetriever::StatisticsObservable> TryHandleStatisticsListRequest(
        const std::shared_ptr<IRtcPeerConnection>& peerConnection) const override;
    // The two outputs belong together: with kGathering (1) the candidate list may still grow, with
    // kComplete (2) gathering is over.
    bool TryHandleCandidatesListRequest(const std::shared_ptr<IRtcPeerConnection>& peerConnection,
                                        RtcIceGatheringStateType* state, Candidates* candidates) const override;
    std::shared_ptr<AddCandidatesObservable> HandleAddCandidatesRequest(
        const std::shared_ptr<IRtcPeerConnection>& peerConnection, const Candidates& candidates) const override;
    // Returns nothing, so the caller cannot tell from this call whether the limit took effect.
    void HandleSetBitrateLimitRequest(const std::shared_ptr<IRtcPeerConnection>& peerConnection,
                                      const uint64_t& limit) const override;
    void HandleRemoveBitrateLimitRequest(const std::shared_ptr<IRtcPeerConnection>& peerConnection) const override;

private:
    // The error callback of a description request: marks the request's shared result failed and
    // writes one Warn line.
    IRtcPeerConnection::RtcPeerConnectionErrorCallback DescriptionErrorCallback(
        const std::shared_ptr<std::atomic<bool>>& succeeded, const char* which) const;
    // Works from its arguments and the services alone; the handler has no field that remembers an
    // override between calls.
    void PublishToLocalVideoStreams(const std::shared_ptr<IRtcPeerConnection>& peerConnection,
                                    const protocol::bitrate::BitRateOverride& bitRateOverride) const;

    const std::shared_ptr<const IStatisticsRetriever> statisticsRetriever_;
    const std::shared_ptr<const IStreamManager> streamManager_;
    const std::shared_ptr<const MediaStreamFactory> mediaStreamFactory_;
    const std::shared_ptr<const observable::ObservableFactory> observableFactory_;
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    const std::shared_ptr<logging::Logger> logger_;
};

}  // namespace webrtc
}  // namespace tavrin
