/*
 * Holds the services that WebRTC media stream builders need and hands out builders of two kinds,
 * one for plain WebRTC and one for master/slave use. The constructor receives the services once
 * and they stay in const shared pointers, so both creating methods are const and draw on the same
 * set. Some objects behind those pointers are mutable, among them the stream managers and the SDP
 * and candidate registries, and they are common to the builders that receive them. What only the
 * master/slave path uses travels in a separate struct, and that path also takes a peer connection
 * builder factory at each call.
 */
#pragma once

#include "Common/Generic/IFactory.h"
#include "Protocol/Sdp/SsrcGenerator.h"
#include "Webrtc/IMediaStreamBuilderFactory.h"
#include "Webrtc/IStreamManager.h"
#include "Webrtc/Master/MasterPeerConnectionFactory.h"
#include "Webrtc/Master/MasterPeerConnectionManager.h"
#include "Webrtc/Master/MasterSlaveSdpGenerator.h"
#include "Webrtc/Master/MasterToSlavePeerConnectionPacketRouterFactory.h"
#include "Webrtc/Master/SdpMasterSlaveVerifier.h"
#include "Webrtc/WebrtcMediaStreamBuilder.h"
#include "Webrtc/WebrtcSdpBuilder.h"

#include <memory>

namespace tavrin {
namespace webrtc {

// Made once by the WebRTC object factory with what the builders need; each call gives a new builder
// its share. Immutable; any thread.
class MediaStreamBuilderFactory : public IMediaStreamBuilderFactory,
                                  public std::enable_shared_from_this<MediaStreamBuilderFactory> {
public:
    using WebrtcSdpBuilderFactory = generic::IFactory<WebrtcSdpBuilder, meta::TypeList<>>;

    // What only the master/slave builder receives.
    struct MasterSlaveCollaborators {
        // The struct is an aggregate, filled in declaration order: a field inserted in the middle
        // shifts positional initializers, and one left out at the end becomes a null pointer.
        std::shared_ptr<const master::MasterToSlavePeerConnectionPacketRouterFactory> packetRouterFactory;
        std::shared_ptr<const master::MasterSlaveSdpGenerator> sdpGenerator;
        std::shared_ptr<const master::SdpMasterSlaveVerifier> sdpVerifier;
        std::shared_ptr<const master::MasterPeerConnectionFactory> masterPeerConnectionFactory;
        // Points to a non-const manager, unlike the other collaborators here, so builders that
        // receive it act on one shared object.
        std::shared_ptr<master::MasterPeerConnectionManager> masterPeerConnectionManager;
        std::shared_ptr<const protocol::sdp::SsrcGenerator> ssrcGenerator;
    };

    // Parameters follow the order of the fields below, which is also the order in which the fields
    // are initialized. masterSlave comes by value, so a caller can move it in instead of copying
    // its pointers.
    MediaStreamBuilderFactory(
        const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
        const std::shared_ptr<const threading::IDispatcherFactory>& dispatcherFactory,
        const std::shared_ptr<const threading::ThreadSafeDispatchingDisposableFactory>& threadSafeDisposableFactory,
        const std::shared_ptr<const threading::FutureFactory>& futureFactory,
        const std::shared_ptr<const IDestinationPipelineHeadFactory>& destinationPipelineHeadFactory,
        const std::shared_ptr<const IRtcpDestinationPipelineHeadFactory>& rtcpDestinationPipelineHeadFactory,
        const std::shared_ptr<IStreamManager>& streamManager,
        const std::shared_ptr<const MediaStreamFactory>& mediaStreamFactory,
        const std::shared_ptr<const protocol::sdp::IConnectionCandidateParser>& connectionCandidateParser,
        const std::shared_ptr<const WebrtcMediaStreamBuilder::ActiveStunConnectionSelectionStrategyFactory>&
            selectionStrategyFactory,
        const std::shared_ptr<const WebrtcSdpBuilderFactory>& webrtcSdpBuilderFactory,
        const std::shared_ptr<const IRtpStreamDestinationPipelineFactory>& rtpStreamDestinationPipelineFactory,
        const std::shared_ptr<const IRtcpDestinationPipelineHeadInitializationFactory>& rtcpInitializationFactory,
        const std::shared_ptr<const StreamAdapterFactory>& streamAdapterFactory,
        const std::shared_ptr<const WebrtcMediaStreamBuilderFirstValidPacketHandlerFactory>& firstValidPacketFactory,
        const std::shared_ptr<WebrtcMediaStreamBuilder::SubscriptionRtcpStatisticsManager>&
            subscriptionRtcpStatisticsManager,
        const std::shared_ptr<ThreadDispatchedStreamManager>& threadDispatchedStreamManager,
        const std::shared_ptr<IRemoteSdpRegistry>& remoteSdpRegistry,
        const std::shared_ptr<ILocalSdpRegistry>& localSdpRegistry,
        const std::shared_ptr<ILocalCandidateRegistry>& localCandidateRegistry,
        const std::shared_ptr<IRemoteCandidateRegistry>& remoteCandidateRegistry, MasterSlaveCollaborators masterSlave);

    // Needs no input, because what the builder gets comes from the fields. The result is typed as
    // the interface, so callers do not depend on the concrete builder.
    std::shared_ptr<IMediaStreamBuilder> CreateWebrtcMediaStreamBuilder() const override;
    // Fails with bad_weak_ptr on a factory that no shared_ptr owns.
    std::shared_ptr<IMediaStreamBuilder> CreateMasterSlaveMediaStreamBuilder(
        const std::shared_ptr<const IRtcPeerConnectionBuilderFactory>& peerConnectionBuilderFactory) const override;

private:
    // Const pointers can be copied by several threads at once without a lock, since nothing
    // assigns them after construction. They also rule out assigning one factory to another.
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    const std::shared_ptr<const threading::IDispatcherFactory> dispatcherFactory_;
    const std::shared_ptr<const threading::ThreadSafeDispatchingDisposableFactory> threadSafeDisposableFactory_;
    const std::shared_ptr<const threading::FutureFactory> futureFactory_;
    const std::shared_ptr<const IDestinationPipelineHeadFactory> destinationPipelineHeadFactory_;
    const std::shared_ptr<const IRtcpDestinationPipelineHeadFactory> rtcpDestinationPipelineHeadFactory_;
    // Only the pointer is const here, not the manager: whatever state it has is shared with the
    // builders that get it.
    const std::shared_ptr<IStreamManager> streamManager_;
    const std::shared_ptr<const MediaStreamFactory> mediaStreamFactory_;
    const std::shared_ptr<const protocol::sdp::IConnectionCandidateParser> connectionCandidateParser_;
    const std::shared_ptr<const WebrtcMediaStreamBuilder::ActiveStunConnectionSelectionStrategyFactory>
        selectionStrategyFactory_;
    // The empty type list of this factory means that a WebrtcSdpBuilder can be created without
    // passing arguments.
    const std::shared_ptr<const WebrtcSdpBuilderFactory> webrtcSdpBuilderFactory_;
    const std::shared_ptr<const IRtpStreamDestinationPipelineFactory> rtpStreamDestinationPipelineFactory_;
    const std::shared_ptr<const IRtcpDestinationPipelineHeadInitializationFactory> rtcpInitializationFactory_;
    const std::shared_ptr<const StreamAdapterFactory> streamAdapterFactory_;
    const std::shared_ptr<const WebrtcMediaStreamBuilderFirstValidPacketHandlerFactory> firstValidPacketFactory_;
    // Mutable behind the pointer, as are the managers and registries that follow. The factory adds
    // no locking around them, so their own threading rules apply.
    const std::shared_ptr<WebrtcMediaStreamBuilder::SubscriptionRtcpStatisticsManager>
        subscriptionRtcpStatisticsManager_;
    const std::shared_ptr<ThreadDispatchedStreamManager> threadDispatchedStreamManager_;
    // The SDP registries come remote first and the candidate registries local first; keep to this
    // order when passing constructor arguments.
    const std::shared_ptr<IRemoteSdpRegistry> remoteSdpRegistry_;
    const std::shared_ptr<ILocalSdpRegistry> localSdpRegistry_;
    const std::shared_ptr<ILocalCandidateRegistry> localCandidateRegistry_;
    const std::shared_ptr<IRemoteCandidateRegistry> remoteCandidateRegistry_;
    // Copying this struct copies pointers and adds owners; the services themselves are not
    // duplicated.
    const MasterSlaveCollaborators masterSlave_;
};

}  // namespace webrtc
}  // namespace tavrin
