#pragma once

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Environment/ITimeProvider.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Common/Generic/IFactory.h"
#include "Common/Observable/ObservableFactory.h"
#include "Common/Threading/FutureFactory.h"
#include "Common/Threading/IDispatcherFactory.h"
#include "Protocol/Sdp/SdpBuilderFactory.h"
#include "Webrtc/EffectiveLocalStreamFactory.h"
#include "Webrtc/IMediaStreamBuilderFactory.h"
#include "Webrtc/IRemoteCandidateRegistry.h"
#include "Webrtc/IRtcPeerConnectionFactory.h"
#include "Webrtc/Master/IMasterPeerConnectionRemover.h"
#include "Webrtc/MediaStreamFactory.h"
#include "Webrtc/WebrtcSdpBuilder.h"
#include "Webrtc/WebrtcSocketDecoratorFactories.h"

#include <memory>

namespace tavrin {
namespace webrtc {

// Creates the connection objects of one SDK context: each gets the context's media and SDP
// collaborators and a verifier, evaluator and STUN user-name registry of its own.
class RtcPeerConnectionFactory : public IRtcPeerConnectionFactory,
                                 public std::enable_shared_from_this<RtcPeerConnectionFactory> {
public:
    using WebrtcSdpBuilderFactory = generic::IFactory<WebrtcSdpBuilder, meta::TypeList<>>;

    RtcPeerConnectionFactory(const std::shared_ptr<const IRemoteCandidateRegistry>& remoteCandidateRegistry,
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
                             const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory);

    bool TryCreatePeerConnection(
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
        std::shared_ptr<IRtcPeerConnection>* connection, std::string* errorMessage) const override;

private:
    const std::shared_ptr<const IRemoteCandidateRegistry> remoteCandidateRegistry_;
    const std::shared_ptr<const WebrtcSocketDecoratorFactories> socketDecoratorFactories_;
    const std::shared_ptr<const WebrtcSdpBuilderFactory> webrtcSdpBuilderFactory_;
    const std::shared_ptr<const IMediaStreamBuilderFactory> mediaStreamBuilderFactory_;
    const std::shared_ptr<const EffectiveLocalStreamFactory> effectiveLocalStreamFactory_;
    const std::shared_ptr<const protocol::sdp::SdpBuilderFactory> sdpBuilderFactory_;
    const std::shared_ptr<master::IMasterPeerConnectionRemover> masterPeerConnectionManager_;
    const std::shared_ptr<const MediaStreamFactory> mediaStreamFactory_;
    const std::shared_ptr<const threading::IDispatcherFactory> dispatcherFactory_;
    const std::shared_ptr<const observable::ObservableFactory> observableFactory_;
    const std::shared_ptr<const threading::FutureFactory> futureFactory_;
    const std::shared_ptr<const environment::ITimeProvider> timeProvider_;
    const std::shared_ptr<const event::EventHandlerFactory> eventHandlerFactory_;
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
};

}  // namespace webrtc
}  // namespace tavrin
