#include "Webrtc/Master/MasterToSlavePeerConnectionPacketRouterFactory.h"

#include "Master/MasterToSlavePeerConnectionPacketRouter.h"
#include "Master/MasterToSlavePeerConnectionPacketRoutingStrategyManager.h"
#include "Master/MasterToSlavePeerConnectionReceiverReportRoutingStrategy.h"
#include "Master/MasterToSlavePeerConnectionRtpPacketRoutingStrategy.h"
#include "Master/MasterToSlavePeerConnectionSenderReportRoutingStrategy.h"

namespace tavrin {
namespace webrtc {
namespace master {

MasterToSlavePeerConnectionPacketRouterFactory::MasterToSlavePeerConnectionPacketRouterFactory(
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
    const std::shared_ptr<const environment::ITimeProvider>& timeProvider)
    : forwardingPipelineFactory_(forwardingPipelineFactory),
      rtcpMessageGeneratorFactory_(rtcpMessageGeneratorFactory),
      senderReportResponderFactory_(senderReportResponderFactory),
      payloadDecoderFactory_(payloadDecoderFactory),
      payloadEncoderFactory_(payloadEncoderFactory),
      decodingAdapterFactory_(decodingAdapterFactory),
      encodingAdapterFactory_(encodingAdapterFactory),
      messageHandlerFactory_(messageHandlerFactory),
      sdpBuilderFactory_(sdpBuilderFactory),
      sdpMediaBuilderFactory_(sdpMediaBuilderFactory),
      disposableFactory_(disposableFactory),
      timeProvider_(timeProvider) {}

bool MasterToSlavePeerConnectionPacketRouterFactory::TryCreateMasterToSlavePeerConnectionPacketRouter(
    const std::shared_ptr<IRtcPeerConnection>& masterPeerConnection,
    const std::unordered_set<uint64_t>& forwardedPeerConnectionIds,
    const protocol::rtcp::parsing::RtcpSenderSsrc& rtcpSenderSsrc,
    const std::vector<std::shared_ptr<IStreamOrigin>>& streamOrigins,
    const std::shared_ptr<const protocol::stun::StunConnectionCollection>& stunConnectionCollection,
    const std::shared_ptr<const protocol::dtls::IDtlsContextManager>& dtlsContextManager,
    const std::shared_ptr<network::ITimerFactory>& timerFactory, const std::shared_ptr<IStreamManager>& streamManager,
    const std::shared_ptr<threading::ThreadsafeDispatcher>& threadsafeDispatcher,
    const std::shared_ptr<logging::Logger>& logger,
    std::shared_ptr<IMasterToSlavePeerConnectionPacketRouter>* router) const {
    std::vector<std::shared_ptr<IMasterToSlavePeerConnectionPacketRoutingStrategy>> strategies{
        std::make_shared<MasterToSlavePeerConnectionRtpPacketRoutingStrategy>(disposableFactory_),
        std::make_shared<MasterToSlavePeerConnectionSenderReportRoutingStrategy>(),
        std::make_shared<MasterToSlavePeerConnectionReceiverReportRoutingStrategy>()};
    auto manager = std::make_shared<MasterToSlavePeerConnectionPacketRoutingStrategyManager>(std::move(strategies));
    MasterToSlavePeerConnectionPacketRouter::Services services{streamManager,
                                                               forwardingPipelineFactory_,
                                                               rtcpMessageGeneratorFactory_,
                                                               senderReportResponderFactory_,
                                                               payloadEncoderFactory_,
                                                               encodingAdapterFactory_,
                                                               payloadDecoderFactory_,
                                                               decodingAdapterFactory_,
                                                               messageHandlerFactory_,
                                                               stunConnectionCollection,
                                                               dtlsContextManager,
                                                               timerFactory,
                                                               threadsafeDispatcher,
                                                               sdpBuilderFactory_,
                                                               sdpMediaBuilderFactory_,
                                                               disposableFactory_,
                                                               timeProvider_,
                                                               logger};
    std::shared_ptr<MasterToSlavePeerConnectionPacketRouter> created;
    if (!MasterToSlavePeerConnectionPacketRouter::TryCreateMasterToSlavePeerConnectionPacketRouter(
            masterPeerConnection, forwardedPeerConnectionIds, rtcpSenderSsrc, streamOrigins, services, manager,
            &created)) {
        return false;
    }
    *router = std::move(created);
    return true;
}

}  // namespace master
}  // namespace webrtc
}  // namespace tavrin
