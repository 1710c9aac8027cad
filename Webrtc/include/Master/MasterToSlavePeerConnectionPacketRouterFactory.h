#pragma once

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Environment/ITimeProvider.h"
#include "Common/Logging/Logger.h"
#include "Common/Network/ITimerFactory.h"
#include "Common/Threading/ThreadsafeDispatcher.h"
#include "Protocol/Dtls/IDtlsContextManager.h"
#include "Protocol/Rtcp/Parsing/RtcpSenderSsrc.h"
#include "Protocol/Sdp/SdpBuilderFactory.h"
#include "Protocol/Sdp/SdpMediaBuilderFactory.h"
#include "Protocol/Stun/StunConnectionCollection.h"
#include "Webrtc/IRtcPeerConnection.h"
#include "Webrtc/IStreamManager.h"
#include "Webrtc/IStreamOrigin.h"
#include "Webrtc/Master/ApplicationTrackDecodingAdapterFactory.h"
#include "Webrtc/Master/ApplicationTrackEncodingAdapterFactory.h"
#include "Webrtc/Master/ApplicationTrackPayloadDecoderFactory.h"
#include "Webrtc/Master/ApplicationTrackPayloadEncoderFactory.h"
#include "Webrtc/Master/IMasterToSlavePeerConnectionPacketRouter.h"
#include "Webrtc/Master/IRtcpMessageGeneratorFactory.h"
#include "Webrtc/Master/IRtpForwardingPipelineFactory.h"
#include "Webrtc/Master/ISenderReportResponderFactory.h"
#include "Webrtc/Master/WebrtcApplicationTrackMessageHandlerFactory.h"

#include <cstdint>
#include <memory>
#include <unordered_set>
#include <vector>

namespace tavrin {
namespace webrtc {
namespace master {

// Creates master-to-slave packet routers, each with a fresh set of routing strategies. Immutable;
// callable from any thread.
class MasterToSlavePeerConnectionPacketRouterFactory {
public:
    MasterToSlavePeerConnectionPacketRouterFactory(
        const std::shared_ptr<const IRtpForwardingPipelineFactory>& forwardingPipelineFactory,
        const std::shared_ptr<const IRtcpMessageGeneratorFactory>& rtcpMessageGeneratorFactory,
        const std::shared_ptr<const ISenderReportResponderFactory>& senderReportResponderFactory,
        const std::shared_ptr<const ApplicationTrackPayloadDecoderFactory>& payloadDecoderFactory,
        const std::shared_ptr<const ApplicationTrackPayloadEncoderFactory>& payloadEncoderFactory,
        const std::shared_ptr<const ApplicationTrackDecodingAdapterFactory>& decodingAdapterFactory,
        const std::shared_ptr<const ApplicationTrackEncodingAdapterFactory>& encodingAdapterFactory,
        const std::shared_ptr<const WebrtcApplicationTrackMessageHandlerFactory>& messageHandlerFactory,
        const std::shared_ptr<const protocol::sdp::SdpBuilderFactory>& sdpBuilderFactory,
        const std::shared_ptr<const protocol::sdp::SdpMediaBuilderFactory>& sdpMediaBuilderFactory,
        const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
        const std::shared_ptr<const environment::ITimeProvider>& timeProvider);

    bool TryCreateMasterToSlavePeerConnectionPacketRouter(
        const std::shared_ptr<IRtcPeerConnection>& masterPeerConnection,
        const std::unordered_set<uint64_t>& forwardedPeerConnectionIds,
        const protocol::rtcp::parsing::RtcpSenderSsrc& rtcpSenderSsrc,
        const std::vector<std::shared_ptr<IStreamOrigin>>& streamOrigins,
        const std::shared_ptr<const protocol::stun::StunConnectionCollection>& stunConnectionCollection,
        const std::shared_ptr<const protocol::dtls::IDtlsContextManager>& dtlsContextManager,
        const std::shared_ptr<network::ITimerFactory>& timerFactory,
        const std::shared_ptr<IStreamManager>& streamManager,
        const std::shared_ptr<threading::ThreadsafeDispatcher>& threadsafeDispatcher,
        const std::shared_ptr<logging::Logger>& logger,
        std::shared_ptr<IMasterToSlavePeerConnectionPacketRouter>* router) const;

private:
    const std::shared_ptr<const IRtpForwardingPipelineFactory> forwardingPipelineFactory_;
    const std::shared_ptr<const IRtcpMessageGeneratorFactory> rtcpMessageGeneratorFactory_;
    const std::shared_ptr<const ISenderReportResponderFactory> senderReportResponderFactory_;
    const std::shared_ptr<const ApplicationTrackPayloadDecoderFactory> payloadDecoderFactory_;
    const std::shared_ptr<const ApplicationTrackPayloadEncoderFactory> payloadEncoderFactory_;
    const std::shared_ptr<const ApplicationTrackDecodingAdapterFactory> decodingAdapterFactory_;
    const std::shared_ptr<const ApplicationTrackEncodingAdapterFactory> encodingAdapterFactory_;
    const std::shared_ptr<const WebrtcApplicationTrackMessageHandlerFactory> messageHandlerFactory_;
    const std::shared_ptr<const protocol::sdp::SdpBuilderFactory> sdpBuilderFactory_;
    const std::shared_ptr<const protocol::sdp::SdpMediaBuilderFactory> sdpMediaBuilderFactory_;
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    const std::shared_ptr<const environment::ITimeProvider> timeProvider_;
};

}  // namespace master
}  // namespace webrtc
}  // namespace tavrin
