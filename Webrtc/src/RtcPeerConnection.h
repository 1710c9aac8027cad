#pragma once

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Disposable/DisposableList.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Common/Generic/IFactory.h"
#include "Common/Logging/Logger.h"
#include "Common/Network/IIpAddressFilter.h"
#include "Common/Network/ISocket.h"
#include "Common/Network/ITimerFactory.h"
#include "Common/Network/SharedSocketDecorator.h"
#include "Common/Observable/ObservableFactory.h"
#include "Common/Statistics/TimeSeriesBuilderFactory.h"
#include "Common/Statistics/TimeSeriesLookupKey.h"
#include "Common/Statistics/TimeSeriesRegistry.h"
#include "Common/Threading/FutureFactory.h"
#include "Common/Threading/IDispatcherFactory.h"
#include "Protocol/Sdp/SdpVerifier.h"
#include "Webrtc/EffectiveLocalStreamFactory.h"
#include "Webrtc/IIceAgent.h"
#include "Webrtc/IMediaStreamBuilder.h"
#include "Webrtc/IMediaStreamBuilderFactory.h"
#include "Webrtc/IMediaStreamDecorator.h"
#include "Webrtc/IRemoteCandidateRegistry.h"
#include "Webrtc/IRtcPeerConnection.h"
#include "Webrtc/IRtcPeerConnectionBuilderFactory.h"
#include "Webrtc/IStreamOrigin.h"
#include "Webrtc/Master/IMasterPeerConnectionRemover.h"
#include "Webrtc/MediaStreamFactory.h"
#include "Webrtc/PeerConnectionErrorType.h"
#include "Webrtc/RtcSessionDescription.h"
#include "Webrtc/RtcSignalingStateType.h"
#include "Webrtc/SdpEvaluator.h"
#include "Webrtc/StreamingSourceMapping.h"
#include "Webrtc/StunUsernameRegistry.h"
#include "Webrtc/WebrtcManagersBySocketId.h"
#include "Webrtc/WebrtcSdpBuilder.h"
#include "Webrtc/WebrtcSocketDecoratorFactories.h"
#include "Webrtc/WebrtcSocketFactories.h"

#include "SharedSocketProxy.h"

#include <boost/functional/hash.hpp>
#include <boost/optional.hpp>
#include <boost/uuid/uuid.hpp>

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace tavrin {
namespace webrtc {

// The peer connection object: descriptions, media streams, sockets and events of one connection.
// Runs on the connection's dispatcher thread and takes no locks; the id, dispatcher tag, socket id,
// RTP statistics factory, local candidate list and the event registrations may be used from any
// thread.
//
// A description is stored only once every step of its Set... call that can fail has succeeded:
// a failed call leaves both descriptions as they were, so it can be retried.
class RtcPeerConnection : public IRtcPeerConnection, public std::enable_shared_from_this<RtcPeerConnection> {
public:
    using WebrtcSdpBuilderFactory = generic::IFactory<WebrtcSdpBuilder, meta::TypeList<>>;

    // What one media section's socket was set up with by an offer or answer.
    struct SocketAndDisposable {
        std::shared_ptr<network::ISocket> socket;
        std::unique_ptr<disposable::IDisposable> disposable;
    };

    // Never fails; *errorMessage is left as it is.
    static bool TryCreateRtcPeerConnection(
        RtcPeerConnectionIdType peerConnectionId,
        const boost::optional<std::vector<std::shared_ptr<IStreamOrigin>>>& steamEndingStreams,
        const std::shared_ptr<const IRemoteCandidateRegistry>& remoteCandidateRegistry,
        const std::shared_ptr<network::ITimerFactory>& timerFactory,
        const std::shared_ptr<const WebrtcSocketFactories>& webrtcSocketFactories,
        const std::shared_ptr<const WebrtcSocketDecoratorFactories>& webrtcSocketDecoratorFactories,
        const std::shared_ptr<const WebrtcSdpBuilderFactory>& webrtcSdpBuilderFactory,
        const std::shared_ptr<const IMediaStreamBuilderFactory>& mediaStreamBuilderFactory,
        const std::shared_ptr<const EffectiveLocalStreamFactory>& effectiveLocalStreamFactory,
        const std::shared_ptr<StunUsernameRegistry>& stunUsernameRegistry,
        const std::shared_ptr<const protocol::sdp::SdpVerifier>& sdpVerifier,
        const std::shared_ptr<const SdpEvaluator>& sdpEvaluator,
        const std::shared_ptr<const statistics::TimeSeriesRegistry>& timeSeriesRegistry,
        const std::shared_ptr<const statistics::TimeSeriesBuilderFactory>& timeSeriesBuilderFactory,
        const std::shared_ptr<const RtpTimeSeriesBuilderFactory>& rtpTimeSeriesBuilderFactory,
        const std::shared_ptr<const WebrtcManagersBySocketId>& webrtcManagersBySocketId,
        const std::shared_ptr<master::IMasterPeerConnectionRemover>& masterPeerConnectionManager,
        const std::shared_ptr<const MediaStreamFactory>& mediaStreamFactory,
        const std::shared_ptr<const IRtcPeerConnectionBuilderFactory>& rtcPeerConnectionBuilderFactory,
        const std::shared_ptr<const threading::IDispatcherFactory>& dispatcherFactory,
        const std::shared_ptr<const observable::ObservableFactory>& observableFactory,
        const std::shared_ptr<const threading::FutureFactory>& futureFactory,
        const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
        const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
        const std::shared_ptr<IIceAgent>& iceAgent,
        const boost::optional<StreamingSourceMapping>& streamingSourceMapping,
        const boost::optional<std::shared_ptr<IMediaStreamDecorator>>& localMediaStreamDecorator,
        network::IServer::DispatcherTagType dispatcherTag, const std::shared_ptr<SharedSocketProxy>& sharedSocketProxy,
        const std::shared_ptr<logging::Logger>& logger, std::unique_ptr<disposable::IDisposable> disposable,
        std::shared_ptr<RtcPeerConnection>* connection, std::string* errorMessage);

    ~RtcPeerConnection() override;

    RtcPeerConnection(const RtcPeerConnection&) = delete;
    RtcPeerConnection& operator=(const RtcPeerConnection&) = delete;

    void AddDisposable(std::unique_ptr<disposable::IDisposable> disposable) override;
    RtcPeerConnectionIdType GetPeerConnectionId() const override { return peerConnectionId_; }
    void CreateOffer(const RtcSessionDescriptionCallback& onSuccess,
                     const RtcPeerConnectionErrorCallback& onError) override;
    void CreateOffer(const RtcSessionDescriptionCallback& onSuccess, const RtcPeerConnectionErrorCallback& onError,
                     const std::shared_ptr<RtcOfferOptions>& options) override;
    void CreateAnswer(const RtcSessionDescriptionCallback& onSuccess,
                      const RtcPeerConnectionErrorCallback& onError) override;
    void CreateAnswer(const RtcSessionDescriptionCallback& onSuccess, const RtcPeerConnectionErrorCallback& onError,
                      const std::shared_ptr<RtcOfferOptions>& options) override;
    void SetLocalDescription(const std::shared_ptr<RtcSessionDescription>& description,
                             const RtcPeerConnectionSuccessCallback& onSuccess,
                             const RtcPeerConnectionErrorCallback& onError) override;
    void SetLocalDescription(const std::shared_ptr<RtcSessionDescription>& description,
                             const RtcPeerConnectionSuccessCallback& onSuccess,
                             const RtcPeerConnectionErrorCallback& onError,
                             const std::shared_ptr<protocol::sdp::SdpMediaAndSocketsCollection>& collection) override;
    std::shared_ptr<RtcSessionDescription> GetLocalDescription() const override { return localDescription_; }
    void SetRemoteDescription(const std::shared_ptr<RtcSessionDescription>& description,
                              const RtcPeerConnectionSuccessCallback& onSuccess,
                              const RtcPeerConnectionErrorCallback& onError) override;
    std::shared_ptr<RtcSessionDescription> GetRemoteDescription() const override { return remoteDescription_; }
    RtcSignalingStateType GetSignalingState() const override { return signalingState_; }
    RtcIceGatheringStateType GetIceGatheringState() const override;
    RtcIceConnectionStateType GetIceConnectionState() const override;
    void UpdateIce(const std::shared_ptr<RtcConfiguration>& configuration) override;
    void AddIceCandidate(const std::shared_ptr<RtcIceCandidate>& candidate,
                         const RtcPeerConnectionSuccessCallback& onSuccess,
                         const RtcPeerConnectionErrorCallback& onError) override;
    const container::ThreadsafeList<std::shared_ptr<RtcIceCandidate>>& GetLocalIceCandidates() const override;
    std::vector<std::shared_ptr<IMediaStream>> GetStreams() const override;
    std::vector<std::shared_ptr<IMediaStream>> GetLocalStreams() const override;
    std::vector<std::shared_ptr<IMediaStream>> GetRemoteStreams() const override;
    std::vector<std::shared_ptr<IMediaStream>> GetDestinationPipelineHeadMediaStreams() const override {
        return destinationPipelineHeadMediaStreams_;
    }
    uint32_t GetNumberOfLocalStreams() const override;
    uint32_t GetNumberOfRemoteStreams() const override { return static_cast<uint32_t>(remoteStreams_.size()); }
    std::shared_ptr<IMediaStream> GetStreamById(MediaStreamIdType id) const override;
    void AddStream(const std::shared_ptr<IMediaStream>& stream) override;
    void AddStream(const std::vector<std::shared_ptr<IStream>>& streams) override;
    void RemoveStream(const std::shared_ptr<IMediaStream>& stream) override;
    void Close() override;
    std::unique_ptr<disposable::IDisposable> RegisterOnNegotiationNeededHandler(
        const ConnectionEventHandler::InternalDelegateType& handler) override;
    std::unique_ptr<disposable::IDisposable> RegisterOnSignalingStateChangeHandler(
        const ConnectionEventHandler::InternalDelegateType& handler) override;
    std::unique_ptr<disposable::IDisposable> RegisterOnAddStreamHandler(
        const StreamEventHandler::InternalDelegateType& handler) override;
    std::unique_ptr<disposable::IDisposable> RegisterOnRemoveStreamHandler(
        const StreamEventHandler::InternalDelegateType& handler) override;
    std::unique_ptr<disposable::IDisposable> RegisterOnIceCandidateHandler(
        const ConnectionEventHandler::InternalDelegateType& handler) override;
    std::unique_ptr<disposable::IDisposable> RegisterOnIceConnectionStateChangeHandler(
        const ConnectionEventHandler::InternalDelegateType& handler) override;
    std::unique_ptr<disposable::IDisposable> RegisterOnIceGatheringStateChangeHandler(
        const ConnectionEventHandler::InternalDelegateType& handler) override;
    std::shared_ptr<StatsObservable> GetStats() const override;
    std::shared_ptr<const RtpTimeSeriesBuilderFactory> GetRtpTimeSeriesBuilderFactory() const override {
        return rtpTimeSeriesBuilderFactory_;
    }
    std::unique_ptr<disposable::IDisposable> RegisterReadyToSendRtpPacketsEventHandler(
        const PlainEventHandler::InternalDelegateType& handler) override;
    std::unique_ptr<disposable::IDisposable> RegisterReadyToReceiveRtpPacketsEventHandler(
        const PlainEventHandler::InternalDelegateType& handler) override;
    std::unique_ptr<disposable::IDisposable> RegisterReadyToSendRtcpPacketsEventHandler(
        const PlainEventHandler::InternalDelegateType& handler) override;
    std::unique_ptr<disposable::IDisposable> RegisterReadyToReceiveRtcpPacketsEventHandler(
        const SocketEventHandler::InternalDelegateType& handler) override;
    network::IServer::DispatcherTagType GetDispatcherTag() const override { return dispatcherTag_; }
    // Remembered at creation: a connection's shared socket never changes, and the id stays valid
    // after Cleanup.
    network::SocketId GetSocketId() const override { return socketId_; }
    std::shared_ptr<threading::IFuture<void>> Cleanup() override;
    void Print(std::ostream* stream) const override;

    // Both descriptions set: evaluates the pair and builds the media. True when there was nothing to
    // do or the media were built.
    bool TryInitializeWhenBothSdpsAreSet(std::string* reason);

private:
    using StreamMap =
        std::unordered_map<boost::uuids::uuid, std::shared_ptr<IMediaStream>, boost::hash<boost::uuids::uuid>>;
    using StreamIdLists =
        std::unordered_map<boost::uuids::uuid, std::vector<boost::uuids::uuid>, boost::hash<boost::uuids::uuid>>;

    RtcPeerConnection(RtcPeerConnectionIdType peerConnectionId,
                      const boost::optional<std::vector<std::shared_ptr<IStreamOrigin>>>& steamEndingStreams,
                      const std::shared_ptr<const IRemoteCandidateRegistry>& remoteCandidateRegistry,
                      const std::shared_ptr<network::ITimerFactory>& timerFactory,
                      const std::shared_ptr<const WebrtcSocketFactories>& webrtcSocketFactories,
                      const std::shared_ptr<const WebrtcSocketDecoratorFactories>& webrtcSocketDecoratorFactories,
                      const std::shared_ptr<const WebrtcSdpBuilderFactory>& webrtcSdpBuilderFactory,
                      const std::shared_ptr<const IMediaStreamBuilderFactory>& mediaStreamBuilderFactory,
                      const std::shared_ptr<const EffectiveLocalStreamFactory>& effectiveLocalStreamFactory,
                      const std::shared_ptr<StunUsernameRegistry>& stunUsernameRegistry,
                      const std::shared_ptr<const protocol::sdp::SdpVerifier>& sdpVerifier,
                      const std::shared_ptr<const SdpEvaluator>& sdpEvaluator,
                      const std::shared_ptr<const statistics::TimeSeriesRegistry>& timeSeriesRegistry,
                      const std::shared_ptr<const statistics::TimeSeriesBuilderFactory>& timeSeriesBuilderFactory,
                      const std::shared_ptr<const RtpTimeSeriesBuilderFactory>& rtpTimeSeriesBuilderFactory,
                      const std::shared_ptr<const WebrtcManagersBySocketId>& webrtcManagersBySocketId,
                      const std::shared_ptr<master::IMasterPeerConnectionRemover>& masterPeerConnectionManager,
                      const std::shared_ptr<const MediaStreamFactory>& mediaStreamFactory,
                      const std::shared_ptr<const IRtcPeerConnectionBuilderFactory>& rtcPeerConnectionBuilderFactory,
                      const std::shared_ptr<const threading::IDispatcherFactory>& dispatcherFactory,
                      const std::shared_ptr<const observable::ObservableFactory>& observableFactory,
                      const std::shared_ptr<const threading::FutureFactory>& futureFactory,
                      const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
                      const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
                      const std::shared_ptr<IIceAgent>& iceAgent,
                      const boost::optional<StreamingSourceMapping>& streamingSourceMapping,
                      const boost::optional<std::shared_ptr<IMediaStreamDecorator>>& localMediaStreamDecorator,
                      network::IServer::DispatcherTagType dispatcherTag,
                      const std::shared_ptr<SharedSocketProxy>& sharedSocketProxy,
                      const std::shared_ptr<logging::Logger>& logger);

    void HandleIceConnectionStateChange();
    void HandleIceCandidate();
    void HandleIceGatheringStateChange();
    void SetSignalingState(RtcSignalingStateType state);

    void ReportError(const RtcPeerConnectionErrorCallback& onError, const std::string& message, const char* name,
                     PeerConnectionErrorType type = PeerConnectionErrorType::kOperationError);
    bool TryInitializeSdpBuilder(const std::shared_ptr<RtcOfferOptions>& options,
                                 std::shared_ptr<WebrtcSdpBuilder>* builder, std::string* reason) const;
    void GenerateDescription(bool isOffer, const RtcSessionDescriptionCallback& onSuccess,
                             const RtcPeerConnectionErrorCallback& onError,
                             const std::shared_ptr<RtcOfferOptions>& options);
    void RegisterSockets(std::map<unsigned int, std::shared_ptr<SocketAndDisposable>>& sockets,
                         const std::shared_ptr<protocol::sdp::Sdp>& sdp);

    bool VerifySessionDescription(const std::shared_ptr<RtcSessionDescription>& description, std::string* reason) const;
    bool VerifySdpMediaAndSocketsCollection(const std::shared_ptr<RtcSessionDescription>& description,
                                            std::string* reason) const;
    bool TryUpdateSdpMediaAndSocketsCollection(const std::shared_ptr<RtcSessionDescription>& description);
    void PopulateEffectiveMediaAndSocketsCollection();
    std::shared_ptr<const network::IIpAddressFilter> CreateIpAddressFilter() const;
    void RegisterLocalIceUsername(const std::shared_ptr<RtcSessionDescription>& description);
    void PrepareMediaStreamBuilder(const std::shared_ptr<const network::IIpAddressFilter>& filter);
    bool TryMakeEffectiveLocalStreams(std::string* reason);
    void ForgetEffectiveLocalStreams();

    bool TryInitializeMasterSlaveMediaStream(const std::shared_ptr<RtcSessionDescription>& evaluatedLocal,
                                             const std::shared_ptr<RtcSessionDescription>& evaluatedRemote,
                                             std::string* reason);
    bool TryInitializeWebrtcMediaStream(const std::shared_ptr<RtcSessionDescription>& evaluatedLocal,
                                        const std::shared_ptr<RtcSessionDescription>& evaluatedRemote,
                                        std::string* reason);
    bool TryBuildWithMediaStreamBuilder(bool masterSlave, const std::shared_ptr<RtcSessionDescription>& evaluatedLocal,
                                        const std::shared_ptr<RtcSessionDescription>& evaluatedRemote,
                                        std::string* reason);
    void RegisterRemoteStream(const std::shared_ptr<IMediaStream>& stream);
    void OnRtpPipelineInitialized(bool everyCall, uint64_t expected);
    void OnReadyToReceiveRtpPackets(bool everyCall, uint64_t expected);

    const StreamMap& ChosenLocalStreams() const;
    std::vector<std::shared_ptr<statistics::ITimeSeries>> SynchronouslyGetStats(std::string* error) const;
    bool RetrieveStreamSpecificTimeSeries(const statistics::TimeSeriesLookupKey& key, const std::string& name,
                                          std::vector<std::shared_ptr<statistics::ITimeSeries>>* list,
                                          std::string* error) const;

    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    const RtcPeerConnectionIdType peerConnectionId_;
    const boost::optional<std::vector<std::shared_ptr<IStreamOrigin>>> steamEndingStreams_;
    const std::shared_ptr<const IRemoteCandidateRegistry> remoteCandidateRegistry_;
    const std::shared_ptr<network::ITimerFactory> timerFactory_;
    const std::shared_ptr<const WebrtcSocketFactories> webrtcSocketFactories_;
    const std::shared_ptr<const WebrtcSocketDecoratorFactories> webrtcSocketDecoratorFactories_;
    const std::shared_ptr<const WebrtcSdpBuilderFactory> webrtcSdpBuilderFactory_;
    const std::shared_ptr<const IMediaStreamBuilderFactory> mediaStreamBuilderFactory_;
    const std::shared_ptr<const EffectiveLocalStreamFactory> effectiveLocalStreamFactory_;
    const std::shared_ptr<StunUsernameRegistry> stunUsernameRegistry_;
    const std::shared_ptr<const protocol::sdp::SdpVerifier> sdpVerifier_;
    const std::shared_ptr<const SdpEvaluator> sdpEvaluator_;
    const std::shared_ptr<const statistics::TimeSeriesRegistry> timeSeriesRegistry_;
    const std::shared_ptr<const statistics::TimeSeriesBuilderFactory> timeSeriesBuilderFactory_;
    const std::shared_ptr<const RtpTimeSeriesBuilderFactory> rtpTimeSeriesBuilderFactory_;
    const std::shared_ptr<const WebrtcManagersBySocketId> webrtcManagersBySocketId_;
    const std::shared_ptr<master::IMasterPeerConnectionRemover> masterPeerConnectionManager_;
    const std::shared_ptr<const MediaStreamFactory> mediaStreamFactory_;
    const std::shared_ptr<const IRtcPeerConnectionBuilderFactory> rtcPeerConnectionBuilderFactory_;
    const std::shared_ptr<const threading::IDispatcherFactory> dispatcherFactory_;
    const std::shared_ptr<const observable::ObservableFactory> observableFactory_;
    const std::shared_ptr<const threading::FutureFactory> futureFactory_;
    const std::shared_ptr<IIceAgent> iceAgent_;
    const boost::optional<StreamingSourceMapping> streamingSourceMapping_;
    const boost::optional<std::shared_ptr<IMediaStreamDecorator>> localMediaStreamDecorator_;
    const network::IServer::DispatcherTagType dispatcherTag_;
    const std::shared_ptr<logging::Logger> logger_;

    const std::shared_ptr<ConnectionEventHandler> negotiationNeededEventHandler_;
    const std::shared_ptr<ConnectionEventHandler> signalingStateChangeEventHandler_;
    const std::shared_ptr<StreamEventHandler> addStreamEventHandler_;
    const std::shared_ptr<StreamEventHandler> removeStreamEventHandler_;
    const std::shared_ptr<ConnectionEventHandler> iceCandidateEventHandler_;
    const std::shared_ptr<ConnectionEventHandler> iceConnectionStateChangeEventHandler_;
    const std::shared_ptr<ConnectionEventHandler> iceGatheringStateChangeEventHandler_;
    const std::shared_ptr<PlainEventHandler> readyToSendRtpPacketsEventHandler_;
    const std::shared_ptr<PlainEventHandler> readyToReceiveRtpPacketsEventHandler_;
    const std::shared_ptr<PlainEventHandler> readyToSendRtcpPacketsEventHandler_;
    const std::shared_ptr<SocketEventHandler> readyToReceiveRtcpPacketsEventHandler_;

    const std::unique_ptr<disposable::DisposableList> disposables_;
    std::shared_ptr<protocol::sdp::SdpMediaAndSocketsCollection> sdpMediaAndSocketsCollection_;
    // The local description's sockets were handed in with it: they belong to another connection.
    bool transportsOnHandedSockets_ = false;
    const std::shared_ptr<protocol::sdp::SdpMediaAndSocketsCollection> effectiveSdpMediaAndSocketsCollection_;
    std::unordered_map<network::SocketId, std::shared_ptr<network::ISocket>> sockets_;
    std::shared_ptr<SharedSocketProxy> sharedSocketProxy_;
    std::shared_ptr<network::SharedSocketDecorator> sharedSocketDecorator_;
    network::SocketId socketId_;
    std::shared_ptr<RtcSessionDescription> localDescription_;
    std::shared_ptr<RtcSessionDescription> remoteDescription_;
    RtcSignalingStateType signalingState_ = RtcSignalingStateType::kStable;
    StreamMap localStreams_;
    StreamIdLists effectiveLocalStreamIdsByLocalStreamId_;
    StreamMap effectiveLocalStreams_;
    std::vector<std::shared_ptr<IMediaStream>> destinationPipelineHeadMediaStreams_;
    StreamMap remoteStreams_;
    // The pipelines may report from their own threads.
    std::atomic<uint64_t> readyToSendRtpPacketsCount_{0};
    std::atomic<uint64_t> readyToReceiveRtpPacketsCount_{0};
    std::shared_ptr<IMediaStreamBuilder> mediaStreamBuilder_;
    std::shared_ptr<const network::IIpAddressFilter> ipAddressFilter_;
    IMediaStreamBuilder::PayloadFilterList finalPayloadFilters_;
};

}  // namespace webrtc
}  // namespace tavrin
