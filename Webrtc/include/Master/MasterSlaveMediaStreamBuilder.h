#pragma once

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Disposable/DisposableList.h"
#include "Common/Generic/IFactory.h"
#include "Common/Logging/Logger.h"
#include "Common/Threading/IDispatcherFactory.h"
#include "Protocol/Sdp/Sdp.h"
#include "Protocol/Sdp/SdpSendRecvType.h"
#include "Protocol/Sdp/SsrcGenerator.h"
#include "Webrtc/IMediaStreamBuilder.h"
#include "Webrtc/IMediaStreamBuilderFactory.h"
#include "Webrtc/IRtcPeerConnection.h"
#include "Webrtc/IRtcPeerConnectionBuilderFactory.h"
#include "Webrtc/IStreamManager.h"
#include "Webrtc/Master/MasterPeerConnectionFactory.h"
#include "Webrtc/Master/MasterPeerConnectionManager.h"
#include "Webrtc/Master/MasterSlaveSdpGenerator.h"
#include "Webrtc/Master/MasterToSlavePeerConnectionPacketRouterFactory.h"
#include "Webrtc/Master/SdpMasterSlaveVerifier.h"
#include "Webrtc/MediaStreamFactory.h"
#include "Webrtc/WebrtcSdpBuilder.h"

#include <boost/optional.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace webrtc {
namespace master {

// Builds the media stream of a connection whose description carries "x-master-slave": the
// connection gets a slave connection of its group's shared master (made by the group's first
// connection, registered under that connection's id), and its stream is the master connection's
// one remote stream. A description whose first application section is sendrecv is handed whole to
// the plain builder. Runs on the connection's thread; every failure is false with a reason, never
// an exception.
class MasterSlaveMediaStreamBuilder : public IMediaStreamBuilder {
public:
    using WebrtcSdpBuilderFactory = generic::IFactory<WebrtcSdpBuilder, meta::TypeList<>>;

    MasterSlaveMediaStreamBuilder(
        const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
        const std::shared_ptr<const WebrtcSdpBuilderFactory>& webrtcSdpBuilderFactory,
        const std::shared_ptr<IStreamManager>& streamManager,
        const std::shared_ptr<const MediaStreamFactory>& mediaStreamFactory,
        const std::shared_ptr<const IMediaStreamBuilderFactory>& mediaStreamBuilderFactory,
        const std::shared_ptr<const IRtcPeerConnectionBuilderFactory>& peerConnectionBuilderFactory,
        const std::shared_ptr<const MasterToSlavePeerConnectionPacketRouterFactory>& packetRouterFactory,
        const std::shared_ptr<const MasterSlaveSdpGenerator>& sdpGenerator,
        const std::shared_ptr<const SdpMasterSlaveVerifier>& sdpVerifier,
        const std::shared_ptr<const MasterPeerConnectionFactory>& masterPeerConnectionFactory,
        const std::shared_ptr<MasterPeerConnectionManager>& masterPeerConnectionManager,
        const std::shared_ptr<const protocol::sdp::SsrcGenerator>& ssrcGenerator,
        const std::shared_ptr<const threading::IDispatcherFactory>& dispatcherFactory);

    IMediaStreamBuilder& WithLocalSdp(const std::shared_ptr<RtcSessionDescription>& localSdp) override;
    IMediaStreamBuilder& WithRemoteSdp(const std::shared_ptr<RtcSessionDescription>& remoteSdp) override;
    IMediaStreamBuilder& WithSdpMediaAndSocketsCollection(
        const std::shared_ptr<protocol::sdp::SdpMediaAndSocketsCollection>& collection) override;
    IMediaStreamBuilder& WithSharedSocketProxy(const std::shared_ptr<SharedSocketProxy>& proxy) override;
    IMediaStreamBuilder& WithTimerFactory(const std::shared_ptr<network::ITimerFactory>& timerFactory) override;
    IMediaStreamBuilder& WithThreadSafeDispatcher(
        const std::shared_ptr<threading::ThreadsafeDispatcher>& dispatcher) override;
    IMediaStreamBuilder& WithRtpTimeSeriesBuilderFactory(
        const std::shared_ptr<const RtpTimeSeriesBuilderFactory>& factory) override;
    IMediaStreamBuilder& WithTimeSeriesBuilderFactory(
        const std::shared_ptr<const statistics::TimeSeriesBuilderFactory>& factory) override;
    IMediaStreamBuilder& WithStunUsernameRegistry(const std::shared_ptr<StunUsernameRegistry>& registry) override;
    IMediaStreamBuilder& WithRtpPipelineInitializedCallback(const std::function<void()>& callback) override;
    IMediaStreamBuilder& WithReadyToReceiveRtpPacketsCallback(const std::function<void()>& callback) override;
    IMediaStreamBuilder& WithReadyToSendRtcpPacketsCallback(const std::function<void()>& callback) override;
    IMediaStreamBuilder& WithReadyToReceiveRtcpPacketsCallback(
        const std::function<void(const network::SocketId&)>& callback) override;
    IMediaStreamBuilder& WithIceAgent(const std::shared_ptr<IIceAgent>& iceAgent) override;
    IMediaStreamBuilder& WithIpAddressFilter(const std::shared_ptr<const network::IIpAddressFilter>& filter) override;
    IMediaStreamBuilder& AddLocalMediaStream(const std::shared_ptr<IMediaStream>& stream) override;
    IMediaStreamBuilder& WithPeerConnectionId(const std::uint64_t& peerConnectionId) override;
    IMediaStreamBuilder& WithWebrtcManagersBySocketId(
        const std::shared_ptr<const WebrtcManagersBySocketId>& managersBySocketId) override;
    // Never valid here: throws.
    IMediaStreamBuilder& WithSteamEndingStreams(const std::vector<std::shared_ptr<IStreamOrigin>>& streams) override;
    IMediaStreamBuilder& WithFinalPayloadFilters(const PayloadFilterList& filters) override;
    // Nothing to prepare: true.
    bool InitializeFromSockets() override;
    // The destination-pipeline-head stream is left as it is, unless a delegated build sets it.
    bool TryBuildMediaStream(std::shared_ptr<IMediaStream>* mediaStream,
                             boost::optional<std::shared_ptr<IMediaStream>>* localMediaStream,
                             std::unique_ptr<disposable::DisposableList>* disposables,
                             std::string* errorMessage) const override;

private:
    using SdpPointer = std::shared_ptr<protocol::sdp::Sdp>;

    bool TryCheckInputs(std::string* errorMessage) const;
    bool IsDelegated() const;
    bool TryBuildDelegated(std::shared_ptr<IMediaStream>* mediaStream,
                           boost::optional<std::shared_ptr<IMediaStream>>* localMediaStream,
                           std::unique_ptr<disposable::DisposableList>* disposables, std::string* errorMessage) const;
    bool TryBuildMasterSlave(std::shared_ptr<IMediaStream>* mediaStream,
                             std::unique_ptr<disposable::DisposableList>* disposables, std::string* errorMessage) const;
    // Slave mode: the master registered for the attribute's umbrella id; false when this
    // connection's own master is found.
    bool TryFindMaster(std::shared_ptr<MasterPeerConnection>* master, std::string* errorMessage) const;
    bool TryGenerateMasterSlaveSdps(SdpPointer* localMasterSdp, SdpPointer* localSlaveSdp, SdpPointer* remoteMasterSdp,
                                    SdpPointer* remoteSlaveSdp, std::string* errorMessage) const;
    bool TryBuildPeerConnection(const boost::optional<std::vector<std::shared_ptr<IStreamOrigin>>>& endingStreams,
                                std::shared_ptr<IRtcPeerConnection>* connection, std::string* errorMessage) const;
    bool TryCreateStreamOrigins(const SdpPointer& remoteMasterSdp, const SdpPointer& localMasterSdp,
                                std::vector<std::shared_ptr<IStreamOrigin>>* origins, std::string* errorMessage) const;
    bool TrySetLocalDescription(const std::shared_ptr<IRtcPeerConnection>& connection,
                                const std::shared_ptr<RtcSessionDescription>& description, bool singleSocket,
                                std::string* errorMessage) const;
    bool TrySetRemoteDescription(const std::shared_ptr<IRtcPeerConnection>& connection,
                                 const std::shared_ptr<RtcSessionDescription>& description,
                                 std::string* errorMessage) const;
    boost::optional<protocol::sdp::SdpSendRecvType> TryGetSendRecvType(const SdpPointer& sdp) const;
    bool TryRegisterEventsForReadyToReceiveSendPackets(
        const std::vector<std::shared_ptr<IRtcPeerConnection>>& connections,
        std::unique_ptr<disposable::DisposableList>* registrations, std::string* errorMessage) const;

    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    const std::shared_ptr<const WebrtcSdpBuilderFactory> webrtcSdpBuilderFactory_;
    const std::shared_ptr<IStreamManager> streamManager_;
    const std::shared_ptr<const MediaStreamFactory> mediaStreamFactory_;
    const std::shared_ptr<const IMediaStreamBuilderFactory> mediaStreamBuilderFactory_;
    const std::shared_ptr<const IRtcPeerConnectionBuilderFactory> peerConnectionBuilderFactory_;
    const std::shared_ptr<const MasterToSlavePeerConnectionPacketRouterFactory> packetRouterFactory_;
    const std::shared_ptr<const MasterSlaveSdpGenerator> sdpGenerator_;
    const std::shared_ptr<const SdpMasterSlaveVerifier> sdpVerifier_;
    const std::shared_ptr<const MasterPeerConnectionFactory> masterPeerConnectionFactory_;
    const std::shared_ptr<MasterPeerConnectionManager> masterPeerConnectionManager_;
    const std::shared_ptr<const protocol::sdp::SsrcGenerator> ssrcGenerator_;
    const std::shared_ptr<const threading::IDispatcherFactory> dispatcherFactory_;
    std::shared_ptr<logging::Logger> logger_;

    std::shared_ptr<RtcSessionDescription> localSdp_;
    std::shared_ptr<RtcSessionDescription> remoteSdp_;
    std::shared_ptr<protocol::sdp::SdpMediaAndSocketsCollection> collection_;
    std::shared_ptr<SharedSocketProxy> sharedSocketProxy_;
    std::shared_ptr<network::ITimerFactory> timerFactory_;
    std::shared_ptr<threading::ThreadsafeDispatcher> threadSafeDispatcher_;
    std::vector<std::shared_ptr<IMediaStream>> localMediaStreams_;
    std::shared_ptr<const RtpTimeSeriesBuilderFactory> rtpTimeSeriesBuilderFactory_;
    std::shared_ptr<StunUsernameRegistry> stunUsernameRegistry_;
    std::function<void()> rtpPipelineInitializedCallback_;
    std::function<void()> readyToReceiveRtpPacketsCallback_;
    std::function<void()> readyToSendRtcpPacketsCallback_;
    std::function<void(const network::SocketId&)> readyToReceiveRtcpPacketsCallback_;
    std::shared_ptr<IIceAgent> iceAgent_;
    std::shared_ptr<const network::IIpAddressFilter> ipAddressFilter_;
    // Unset until WithPeerConnectionId: a build without it is refused.
    boost::optional<uint64_t> peerConnectionId_;
    std::shared_ptr<const WebrtcManagersBySocketId> webrtcManagersBySocketId_;
    PayloadFilterList finalPayloadFilters_;
    std::shared_ptr<const statistics::TimeSeriesBuilderFactory> timeSeriesBuilderFactory_;
};

}  // namespace master
}  // namespace webrtc
}  // namespace tavrin
