/*
 * Implements the peer connection interface with inert answers, so that a benchmark can hold a
 * connection without sockets or negotiation. The id is fixed by the constructor, while the stream
 * lists and session descriptions are public fields that the owner fills and the matching getters
 * return. Calls through the interface change none of this: setters ignore their arguments,
 * callbacks are not called and handlers are not kept.
 */
#pragma once

#include "Webrtc/IRtcPeerConnection.h"

namespace tavrin {
namespace webrtc {
namespace bench {

// A connection that only has an id and the streams it is given: enough for the master/slave router.
class StubPeerConnection : public IRtcPeerConnection {
public:
    using MediaStreams = std::vector<std::shared_ptr<IMediaStream>>;
    using LocalCandidateList = container::ThreadsafeList<std::shared_ptr<RtcIceCandidate>>;
    using Registration = std::unique_ptr<disposable::IDisposable>;
    // Both stream lists start empty and both descriptions null, until the owner assigns the
    // fields.
    explicit StubPeerConnection(RtcPeerConnectionIdType id) : id_(id) {}
    // Ownership passes to the parameter, so the disposable is destroyed around the end of the call
    // and does not live as long as the connection.
    void AddDisposable(std::unique_ptr<disposable::IDisposable> a0) override {}
    RtcPeerConnectionIdType GetPeerConnectionId() const override { return id_; }
    // Neither callback is ever called, so a caller that waits for one waits forever. The same
    // holds for the answer, description and candidate calls below.
    void CreateOffer(const RtcSessionDescriptionCallback& a0, const RtcPeerConnectionErrorCallback& a1) override {}
    void CreateOffer(const RtcSessionDescriptionCallback& a0, const RtcPeerConnectionErrorCallback& a1,
                     const std::shared_ptr<RtcOfferOptions>& a2) override {}
    void CreateAnswer(const RtcSessionDescriptionCallback& a0, const RtcPeerConnectionErrorCallback& a1) override {}
    void CreateAnswer(const RtcSessionDescriptionCallback& a0, const RtcPeerConnectionErrorCallback& a1,
                      const std::shared_ptr<RtcOfferOptions>& a2) override {}
    // The description is not stored: GetLocalDescription keeps returning the public field, which
    // the owner sets directly. The remote side works the same way.
    void SetLocalDescription(const std::shared_ptr<RtcSessionDescription>& a0,
                             const RtcPeerConnectionSuccessCallback& a1,
                             const RtcPeerConnectionErrorCallback& a2) override {}
    void SetLocalDescription(const std::shared_ptr<RtcSessionDescription>& a0,
                             const RtcPeerConnectionSuccessCallback& a1, const RtcPeerConnectionErrorCallback& a2,
                             const std::shared_ptr<protocol::sdp::SdpMediaAndSocketsCollection>& a3) override {}
    std::shared_ptr<RtcSessionDescription> GetLocalDescription() const override { return localDescription; }
    void SetRemoteDescription(const std::shared_ptr<RtcSessionDescription>& a0,
                              const RtcPeerConnectionSuccessCallback& a1,
                              const RtcPeerConnectionErrorCallback& a2) override {}
    std::shared_ptr<RtcSessionDescription> GetRemoteDescription() const override { return remoteDescription; }
    // The three states are value-initialised on each call, so they stay the same whatever is
    // called on the stub.
    RtcSignalingStateType GetSignalingState() const override { return {}; }
    RtcIceGatheringStateType GetIceGatheringState() const override { return {}; }
    RtcIceConnectionStateType GetIceConnectionState() const override { return {}; }
    void UpdateIce(const std::shared_ptr<RtcConfiguration>& a0) override {}
    void AddIceCandidate(const std::shared_ptr<RtcIceCandidate>& a0, const RtcPeerConnectionSuccessCallback& a1,
                         const RtcPeerConnectionErrorCallback& a2) override {}
    // The interface wants a reference, so the list has to be a member that lives as long as the
    // stub. Nothing here adds to it, and it stays empty.
    const LocalCandidateList& GetLocalIceCandidates() const override { return candidates_; }
    MediaStreams GetStreams() const override { return {}; }
    // Returned by value: the caller gets its own vector of shared pointers, and changing that
    // vector leaves the stub's list as it was.
    MediaStreams GetLocalStreams() const override { return localStreams; }
    MediaStreams GetRemoteStreams() const override { return remoteStreams; }
    MediaStreams GetDestinationPipelineHeadMediaStreams() const override { return {}; }
    // A constant zero that does not follow localStreams. Timing this getter through a facade
    // therefore measures the route to it and not the work behind it.
    uint32_t GetNumberOfLocalStreams() const override { return {}; }
    uint32_t GetNumberOfRemoteStreams() const override { return {}; }
    // Null for every id, including the ids of streams placed in the public lists.
    std::shared_ptr<IMediaStream> GetStreamById(MediaStreamIdType a0) const override { return {}; }
    // Ignored, as is RemoveStream. To give the stub a stream, push it into localStreams or
    // remoteStreams.
    void AddStream(const std::shared_ptr<IMediaStream>& a0) override {}
    void AddStream(const std::vector<std::shared_ptr<IStream>>& a0) override {}
    void RemoveStream(const std::shared_ptr<IMediaStream>& a0) override {}
    void Close() override {}
    // The handler is dropped and the returned handle is null, here and in the other Register
    // methods. No event ever fires, and a caller has to check the handle before using it.
    Registration RegisterOnNegotiationNeededHandler(const ConnectionEventHandler::InternalDelegateType& a0) override {
        return {};
    }
    Registration RegisterOnSignalingStateChangeHandler(
        const ConnectionEventHandler::InternalDelegateType& a0) override {
        return {};
    }
    Registration RegisterOnAddStreamHandler(const StreamEventHandler::InternalDelegateType& a0) override { return {}; }
    Registration RegisterOnRemoveStreamHandler(const StreamEventHandler::InternalDelegateType& a0) override {
        return {};
    }
    Registration RegisterOnIceCandidateHandler(const ConnectionEventHandler::InternalDelegateType& a0) override {
        return {};
    }
    Registration RegisterOnIceConnectionStateChangeHandler(
        const ConnectionEventHandler::InternalDelegateType& a0) override {
        return {};
    }
    Registration RegisterOnIceGatheringStateChangeHandler(
        const ConnectionEventHandler::InternalDelegateType& a0) override {
        return {};
    }
    std::shared_ptr<StatsObservable> GetStats() const override { return {}; }
    std::shared_ptr<const RtpTimeSeriesBuilderFactory> GetRtpTimeSeriesBuilderFactory() const override { return {}; }
    Registration RegisterReadyToSendRtpPacketsEventHandler(const PlainEventHandler::InternalDelegateType& a0) override {
        return {};
    }
    Registration RegisterReadyToReceiveRtpPacketsEventHandler(
        const PlainEventHandler::InternalDelegateType& a0) override {
        return {};
    }
    Registration RegisterReadyToSendRtcpPacketsEventHandler(
        const PlainEventHandler::InternalDelegateType& a0) override {
        return {};
    }
    Registration RegisterReadyToReceiveRtcpPacketsEventHandler(
        const SocketEventHandler::InternalDelegateType& a0) override {
        return {};
    }
    network::IServer::DispatcherTagType GetDispatcherTag() const override { return {}; }
    // The same value for each instance, so stubs cannot be told apart by socket id; use the
    // connection id for that.
    network::SocketId GetSocketId() const override {
        return network::SocketId(network::ProtocolType::kUdp, network::Port(0));
    }
    // A null pointer, not a completed future, so a caller has to check it before waiting.
    std::shared_ptr<threading::IFuture<void>> Cleanup() override { return {}; }
    void Print(std::ostream* a0) const override {}
    // Plain fields without a lock: fill them before the stub is shared with another thread.
    MediaStreams localStreams;
    MediaStreams remoteStreams;
    std::shared_ptr<RtcSessionDescription> localDescription;
    std::shared_ptr<RtcSessionDescription> remoteDescription;

private:
    RtcPeerConnectionIdType id_;
    container::ThreadsafeList<std::shared_ptr<RtcIceCandidate>> candidates_;
};

}  // namespace bench
}  // namespace webrtc
}  // namespace tavrin
