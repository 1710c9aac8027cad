#pragma once

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Disposable/DisposableList.h"
#include "Common/Disposable/IWrappableInDisposable.h"
#include "Common/Environment/ITimeProvider.h"
#include "Common/Logging/Logger.h"
#include "Common/Network/ITimerFactory.h"
#include "Common/Threading/ThreadsafeDispatcher.h"
#include "Master/ApplicationTrackPayloadEncoder.h"
#include "Master/MasterToSlavePeerConnectionPacketRoutingStrategyManager.h"
#include "Protocol/Dtls/IDtlsContextManager.h"
#include "Protocol/Rtcp/Parsing/RtcpSenderSsrc.h"
#include "Protocol/Sdp/SdpBuilderFactory.h"
#include "Protocol/Sdp/SdpMediaBuilderFactory.h"
#include "Protocol/Stun/StunConnectionCollection.h"
#include "Webrtc/IStreamManager.h"
#include "Webrtc/IStreamOrigin.h"
#include "Webrtc/Master/ApplicationTrackDecodingAdapterFactory.h"
#include "Webrtc/Master/ApplicationTrackEncodingAdapterFactory.h"
#include "Webrtc/Master/ApplicationTrackEvents.h"
#include "Webrtc/Master/ApplicationTrackPayloadDecoderFactory.h"
#include "Webrtc/Master/ApplicationTrackPayloadEncoderFactory.h"
#include "Webrtc/Master/IMasterToSlavePeerConnectionPacketRouter.h"
#include "Webrtc/Master/IRtcpMessageGeneratorFactory.h"
#include "Webrtc/Master/IRtpForwardingPipelineFactory.h"
#include "Webrtc/Master/ISenderReportResponderFactory.h"
#include "Webrtc/Master/WebrtcApplicationTrackMessageHandlerFactory.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace tavrin {
namespace webrtc {
namespace master {

// The key of the router's encoder table: a slave connection and an SSRC of a master section.
class RoutingSourceKey : public system::IPrintable {
public:
    RoutingSourceKey(uint64_t peerConnectionId, uint32_t ssrc) : peerConnectionId(peerConnectionId), ssrc(ssrc) {}
    void Print(std::ostream* stream) const override {
        *stream << "RoutingSourceKey[PeerConnectionId=" << peerConnectionId << ", Ssrc=" << ssrc << "]";
    }
    bool operator<(const RoutingSourceKey& other) const {
        return peerConnectionId != other.peerConnectionId ? peerConnectionId < other.peerConnectionId
                                                          : ssrc < other.ssrc;
    }
    bool operator==(const RoutingSourceKey& other) const { return !(*this < other) && !(other < *this); }

    uint64_t peerConnectionId;
    uint32_t ssrc;
};

struct RoutingSourceKeyHash {
    size_t operator()(const RoutingSourceKey& key) const {
        const size_t first = std::hash<uint64_t>()(key.peerConnectionId);
        return first ^ (std::hash<uint32_t>()(key.ssrc) + 0x9e3779b97f4a7c15ull + (first << 6) + (first >> 2));
    }
};

// One router per master connection. The master's RTP goes to one slave in rotation and its sender
// reports to every live slave, each through the encoder of (slave, SSRC); what the slaves'
// application tracks deliver goes back into the master's streams. Every routing decision and every
// access to the encoder table runs on the router's dispatcher; slaves are added on the caller's
// thread, which hands its table entries to the dispatcher.
class MasterToSlavePeerConnectionPacketRouter
    : public disposable::IWrappableInDisposable,
      public std::enable_shared_from_this<MasterToSlavePeerConnectionPacketRouter>,
      public IMasterToSlavePeerConnectionPacketRouter {
public:
    struct ApplicationTrackPayloadEncoderInfo {
        std::shared_ptr<ApplicationTrackPayloadEncoder> payloadEncoder;
        std::shared_ptr<IRtpForwardingPipelineFactory::Pipeline> payloadPipeline;
    };

    // What is the same for every router of the process.
    struct Services {
        std::shared_ptr<IStreamManager> streamManager;
        std::shared_ptr<const IRtpForwardingPipelineFactory> forwardingPipelineFactory;
        std::shared_ptr<const IRtcpMessageGeneratorFactory> rtcpMessageGeneratorFactory;
        std::shared_ptr<const ISenderReportResponderFactory> senderReportResponderFactory;
        std::shared_ptr<const ApplicationTrackPayloadEncoderFactory> payloadEncoderFactory;
        std::shared_ptr<const ApplicationTrackEncodingAdapterFactory> encodingAdapterFactory;
        std::shared_ptr<const ApplicationTrackPayloadDecoderFactory> payloadDecoderFactory;
        std::shared_ptr<const ApplicationTrackDecodingAdapterFactory> decodingAdapterFactory;
        std::shared_ptr<const WebrtcApplicationTrackMessageHandlerFactory> messageHandlerFactory;
        std::shared_ptr<const protocol::stun::StunConnectionCollection> stunConnectionCollection;
        std::shared_ptr<const protocol::dtls::IDtlsContextManager> dtlsContextManager;
        std::shared_ptr<network::ITimerFactory> timerFactory;
        std::shared_ptr<threading::ThreadsafeDispatcher> threadsafeDispatcher;
        std::shared_ptr<const protocol::sdp::SdpBuilderFactory> sdpBuilderFactory;
        std::shared_ptr<const protocol::sdp::SdpMediaBuilderFactory> sdpMediaBuilderFactory;
        std::shared_ptr<const disposable::DisposableFactory> disposableFactory;
        std::shared_ptr<const environment::ITimeProvider> timeProvider;
        std::shared_ptr<logging::Logger> logger;
    };

    using RtpStrategy = IMasterToSlavePeerConnectionPacketSpecificRoutingStrategy<PayloadPointer>;
    using SenderReportStrategy = IMasterToSlavePeerConnectionPacketSpecificRoutingStrategy<SenderReportPointer>;

    // False, with *router untouched, when the manager has no RTP or no sender-report strategy.
    static bool TryCreateMasterToSlavePeerConnectionPacketRouter(
        const std::shared_ptr<IRtcPeerConnection>& masterPeerConnection,
        const std::unordered_set<uint64_t>& forwardedPeerConnectionIds,
        const protocol::rtcp::parsing::RtcpSenderSsrc& rtcpSenderSsrc,
        const std::vector<std::shared_ptr<IStreamOrigin>>& streamOrigins, const Services& services,
        const std::shared_ptr<MasterToSlavePeerConnectionPacketRoutingStrategyManager>& routingStrategyManager,
        std::shared_ptr<MasterToSlavePeerConnectionPacketRouter>* router);

    MasterToSlavePeerConnectionPacketRouter(
        const std::shared_ptr<IRtcPeerConnection>& masterPeerConnection,
        const std::unordered_set<uint64_t>& forwardedPeerConnectionIds,
        const protocol::rtcp::parsing::RtcpSenderSsrc& rtcpSenderSsrc, const Services& services,
        const std::shared_ptr<MasterToSlavePeerConnectionPacketRoutingStrategyManager>& routingStrategyManager,
        const std::shared_ptr<RtpStrategy>& rtpStrategy,
        const std::shared_ptr<SenderReportStrategy>& senderReportStrategy);
    ~MasterToSlavePeerConnectionPacketRouter() override;

    void Print(std::ostream* stream) const override;
    bool TryAddSlavePeerConnection(const std::shared_ptr<IRtcPeerConnection>& slave,
                                   const SlavePeerConnectionConfiguration& configuration) override;
    void Cleanup() override;

    // Master side: the listeners on the master's stream origins.
    void HandleRtpMessageFromMaster(const PayloadPointer& payload);
    void HandleSenderReportPacketFromMaster(const SenderReportPointer& senderReport);
    void HandleGoodbyeFromMaster(const GoodbyePointer& goodbye);
    void HandleTavrinTemporaryMaximumMediaStreamBitRateNotificationFromMaster(
        const protocol::rtcp::TavrinTemporaryMaximumMediaStreamBitRateNotification& notification);

    // Slave side: the decoders' keyed events, on the dispatcher.
    void HandleRtpMessage(RtcPeerConnectionIdType peerConnectionId, const PayloadPointer& payload);
    void HandleGoodbye(RtcPeerConnectionIdType peerConnectionId, const GoodbyePointer& goodbye);
    void HandleReceiverReport(RtcPeerConnectionIdType peerConnectionId, const protocol::rtcp::ReceiverReport& report);
    void HandleResendPacketRequest(RtcPeerConnectionIdType peerConnectionId,
                                   const protocol::rtp::ResendPacketRequest& request);
    void HandleSenderReportPacket(RtcPeerConnectionIdType peerConnectionId, const SenderReportPointer& senderReport);
    void HandleKeyFrameRequest(RtcPeerConnectionIdType peerConnectionId,
                               const protocol::rtcp::KeyFrameRequest& request);
    void HandleTemporaryMaximumMediaStreamBitRateRequest(
        RtcPeerConnectionIdType peerConnectionId,
        const protocol::rtcp::TemporaryMaximumMediaStreamBitRateRequest& request);
    void HandleTavrinTemporaryMaximumMediaStreamBitRateNotification(
        RtcPeerConnectionIdType peerConnectionId,
        const protocol::rtcp::TavrinTemporaryMaximumMediaStreamBitRateNotification& notification);

private:
    using EncoderTable = std::unordered_map<RoutingSourceKey, ApplicationTrackPayloadEncoderInfo, RoutingSourceKeyHash>;

    bool TryInitialize(const std::vector<std::shared_ptr<IStreamOrigin>>& streamOrigins);
    bool TryAddSlavePeerConnectionToMasterOrigin(const std::shared_ptr<IRtcPeerConnection>& slave,
                                                 const SlavePeerConnectionConfiguration& configuration);
    bool TryCreateWebrtcApplicationTrackMessageHandler(
        const std::shared_ptr<IRtcPeerConnection>& master, const std::shared_ptr<IRtcPeerConnection>& slave,
        const protocol::rtcp::parsing::RtcpSenderSsrc& senderSsrc,
        std::shared_ptr<IWebrtcApplicationTrackMessageHandler>* handler,
        std::vector<std::shared_ptr<protocol::rtcp::ISenderReportResponder>>* responders);
    void SetupDecoder(const std::shared_ptr<IRtcPeerConnection>& slave,
                      const std::shared_ptr<IWebrtcApplicationTrackMessageHandler>& handler);
    void RouteRtpMessage(const PayloadPointer& payload, uint64_t sourcePeerConnectionId, bool fromMaster);
    void RouteSenderReport(const SenderReportPointer& senderReport, uint64_t masterPeerConnectionId, bool fromMaster);
    // Performs the action on every origin of the master's single stream whose section lists the SSRC.
    void ForEachMasterOriginWithSsrc(const std::vector<std::shared_ptr<IMediaStream>>& streams, uint32_t ssrc,
                                     const std::function<void(const std::shared_ptr<IStreamOrigin>&)>& action);
    std::shared_ptr<protocol::sdp::Sdp> CreateSdpFromMedia(const std::shared_ptr<protocol::sdp::Sdp>& parent,
                                                           const std::shared_ptr<protocol::sdp::SdpMedia>& media) const;

    const std::weak_ptr<IRtcPeerConnection> masterPeerConnection_;
    const std::unordered_set<uint64_t> forwardedPeerConnectionIds_;
    const protocol::rtcp::parsing::RtcpSenderSsrc rtcpSenderSsrc_;
    const Services services_;
    const std::shared_ptr<MasterToSlavePeerConnectionPacketRoutingStrategyManager> routingStrategyManager_;
    const std::shared_ptr<RtpStrategy> rtpStrategy_;
    const std::shared_ptr<SenderReportStrategy> senderReportStrategy_;
    const std::unique_ptr<disposable::DisposableList> disposables_;
    // Read and written on the dispatcher only.
    EncoderTable payloadEncoders_;
};

}  // namespace master
}  // namespace webrtc
}  // namespace tavrin
