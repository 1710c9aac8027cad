#include "Webrtc/RtcPeerConnectionFactory.h"

#include "Protocol/Sdp/SdpVerifier.h"
#include "Webrtc/SdpEvaluator.h"
#include "Webrtc/StunUsernameRegistry.h"

#include "RtcPeerConnection.h"

namespace tavrin {
namespace webrtc {

RtcPeerConnectionFactory::RtcPeerConnectionFactory(
    const std::shared_ptr<const IRemoteCandidateRegistry>& remoteCandidateRegistry,
    const std::shared_ptr<const WebrtcSocketDecoratorFactories>& socketDecoratorFactories,
    const std::shared_ptr<const WebrtcSdpBuilderFactory>& webrtcSdpBuilderFactory,
    const std::shared_ptr<const IMediaStreamBuilderFactory>& mediaStreamBuilderFactory,
    const std::shared_ptr<const EffectiveLocalStreamFactory>& effectiveLocalStreamFactory,
    const std::shared_ptr<const protocol::sdp::SdpBuilderFactory>& sdpBuilderFactory,
    const std::shared_ptr<master::IMasterPeerConnectionRemover>& masterPeerConnectionManager,
    const std::shared_ptr<const MediaStreamFactory>& mediaStreamFactory,
    const std::shared_ptr<const threading::IDispatcherFactory>& dispatcherFactory,
    const std::shared_ptr<const observable::ObservableFactory>& observableFactory,
    const std::shared_ptr<const threading::FutureFactory>& futureFactory,
    const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
    const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
    const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory)
    : remoteCandidateRegistry_(remoteCandidateRegistry),
      socketDecoratorFactories_(socketDecoratorFactories),
      webrtcSdpBuilderFactory_(webrtcSdpBuilderFactory),
      mediaStreamBuilderFactory_(mediaStreamBuilderFactory),
      effectiveLocalStreamFactory_(effectiveLocalStreamFactory),
      sdpBuilderFactory_(sdpBuilderFactory),
      masterPeerConnectionManager_(masterPeerConnectionManager),
      mediaStreamFactory_(mediaStreamFactory),
      dispatcherFactory_(dispatcherFactory),
      observableFactory_(observableFactory),
      futureFactory_(futureFactory),
      timeProvider_(timeProvider),
      eventHandlerFactory_(eventHandlerFactory),
      disposableFactory_(disposableFactory) {}

bool RtcPeerConnectionFactory::TryCreatePeerConnection(
    const boost::optional<std::vector<std::shared_ptr<IStreamOrigin>>>& endingStreams, std::uint64_t id,
    const std::shared_ptr<network::ITimerFactory>& timerFactory,
    const std::shared_ptr<const WebrtcSocketFactories>& socketFactories,
    const std::shared_ptr<const IRtcPeerConnectionBuilderFactory>& builderFactory,
    const std::shared_ptr<const statistics::TimeSeriesRegistry>& statisticsRegistry,
    const std::shared_ptr<const statistics::TimeSeriesBuilderFactory>& timeSeriesBuilderFactory,
    const std::shared_ptr<const RtpTimeSeriesBuilderFactory>& rtpTimeSeriesBuilderFactory,
    const std::shared_ptr<const WebrtcManagersBySocketId>& managersBySocketId,
    const std::shared_ptr<IIceAgent>& iceAgent, const boost::optional<StreamingSourceMapping>& mapping,
    const boost::optional<std::shared_ptr<IMediaStreamDecorator>>& localMediaStreamDecorator,
    network::IServer::DispatcherTagType dispatcherTag, const std::shared_ptr<SharedSocketProxy>& sharedSocketProxy,
    const std::shared_ptr<logging::Logger>& logger, std::unique_ptr<disposable::IDisposable> disposable,
    std::shared_ptr<IRtcPeerConnection>* connection, std::string* errorMessage) const {
    const auto verifier = std::make_shared<const protocol::sdp::SdpVerifier>(logger);
    const auto evaluator = std::make_shared<const SdpEvaluator>(sdpBuilderFactory_, logger);
    const auto usernames = std::make_shared<StunUsernameRegistry>();
    std::shared_ptr<RtcPeerConnection> created;
    if (!RtcPeerConnection::TryCreateRtcPeerConnection(
            id, endingStreams, remoteCandidateRegistry_, timerFactory, socketFactories, socketDecoratorFactories_,
            webrtcSdpBuilderFactory_, mediaStreamBuilderFactory_, effectiveLocalStreamFactory_, usernames, verifier,
            evaluator, statisticsRegistry, timeSeriesBuilderFactory, rtpTimeSeriesBuilderFactory, managersBySocketId,
            masterPeerConnectionManager_, mediaStreamFactory_, builderFactory, dispatcherFactory_, observableFactory_,
            futureFactory_, eventHandlerFactory_, disposableFactory_, iceAgent, mapping, localMediaStreamDecorator,
            dispatcherTag, sharedSocketProxy, logger, std::move(disposable), &created, errorMessage)) {
        return false;
    }
    *connection = created;
    return true;
}

}  // namespace webrtc
}  // namespace tavrin
