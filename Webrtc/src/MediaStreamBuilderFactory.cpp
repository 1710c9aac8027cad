#include "Webrtc/MediaStreamBuilderFactory.h"

#include "Webrtc/Master/MasterSlaveMediaStreamBuilder.h"

#include <utility>

namespace tavrin {
namespace webrtc {

MediaStreamBuilderFactory::MediaStreamBuilderFactory(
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
    const std::shared_ptr<IRemoteCandidateRegistry>& remoteCandidateRegistry, MasterSlaveCollaborators masterSlave)
    : disposableFactory_(disposableFactory),
      dispatcherFactory_(dispatcherFactory),
      threadSafeDisposableFactory_(threadSafeDisposableFactory),
      futureFactory_(futureFactory),
      destinationPipelineHeadFactory_(destinationPipelineHeadFactory),
      rtcpDestinationPipelineHeadFactory_(rtcpDestinationPipelineHeadFactory),
      streamManager_(streamManager),
      mediaStreamFactory_(mediaStreamFactory),
      connectionCandidateParser_(connectionCandidateParser),
      selectionStrategyFactory_(selectionStrategyFactory),
      webrtcSdpBuilderFactory_(webrtcSdpBuilderFactory),
      rtpStreamDestinationPipelineFactory_(rtpStreamDestinationPipelineFactory),
      rtcpInitializationFactory_(rtcpInitializationFactory),
      streamAdapterFactory_(streamAdapterFactory),
      firstValidPacketFactory_(firstValidPacketFactory),
      subscriptionRtcpStatisticsManager_(subscriptionRtcpStatisticsManager),
      threadDispatchedStreamManager_(threadDispatchedStreamManager),
      remoteSdpRegistry_(remoteSdpRegistry),
      localSdpRegistry_(localSdpRegistry),
      localCandidateRegistry_(localCandidateRegistry),
      remoteCandidateRegistry_(remoteCandidateRegistry),
      masterSlave_(std::move(masterSlave)) {}

std::shared_ptr<IMediaStreamBuilder> MediaStreamBuilderFactory::CreateWebrtcMediaStreamBuilder() const {
    return std::make_shared<WebrtcMediaStreamBuilder>(
        disposableFactory_, dispatcherFactory_, threadSafeDisposableFactory_, futureFactory_,
        destinationPipelineHeadFactory_, rtcpDestinationPipelineHeadFactory_, mediaStreamFactory_,
        connectionCandidateParser_, selectionStrategyFactory_, rtpStreamDestinationPipelineFactory_,
        rtcpInitializationFactory_, streamAdapterFactory_, firstValidPacketFactory_, subscriptionRtcpStatisticsManager_,
        threadDispatchedStreamManager_, remoteSdpRegistry_, localSdpRegistry_, localCandidateRegistry_,
        remoteCandidateRegistry_);
}

std::shared_ptr<IMediaStreamBuilder> MediaStreamBuilderFactory::CreateMasterSlaveMediaStreamBuilder(
    const std::shared_ptr<const IRtcPeerConnectionBuilderFactory>& peerConnectionBuilderFactory) const {
    return std::make_shared<master::MasterSlaveMediaStreamBuilder>(
        disposableFactory_, webrtcSdpBuilderFactory_, streamManager_, mediaStreamFactory_, shared_from_this(),
        peerConnectionBuilderFactory, masterSlave_.packetRouterFactory, masterSlave_.sdpGenerator,
        masterSlave_.sdpVerifier, masterSlave_.masterPeerConnectionFactory, masterSlave_.masterPeerConnectionManager,
        masterSlave_.ssrcGenerator, dispatcherFactory_);
}

}  // namespace webrtc
}  // namespace tavrin
