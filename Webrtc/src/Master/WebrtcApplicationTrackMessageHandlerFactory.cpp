#include "Webrtc/Master/WebrtcApplicationTrackMessageHandlerFactory.h"

#include "Common/System/Checks.h"
#include "Master/WebrtcApplicationTrackMessageHandler.h"
#include "Protocol/Rtp/Parsing/RtpSsrc.h"
#include "Protocol/Sdp/SdpAccessHelper.h"

namespace tavrin {
namespace webrtc {
namespace master {

WebrtcApplicationTrackMessageHandlerFactory::WebrtcApplicationTrackMessageHandlerFactory(
    const std::shared_ptr<const IStreamStartingRtpMessageHandlerFactory>& streamStartingRtpMessageHandlerFactory,
    const std::shared_ptr<const IStreamStartingRtcpMessageHandlerFactory>& streamStartingRtcpMessageHandlerFactory,
    const std::shared_ptr<const StreamAdapterFactory>& streamAdapterFactory,
    const std::shared_ptr<const threading::IDispatcherFactory>& dispatcherFactory,
    const std::shared_ptr<const threading::ThreadSafeDispatchingDisposableFactory>& threadSafeDisposableFactory,
    const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory)
    : streamStartingRtpMessageHandlerFactory_(streamStartingRtpMessageHandlerFactory),
      streamStartingRtcpMessageHandlerFactory_(streamStartingRtcpMessageHandlerFactory),
      streamAdapterFactory_(streamAdapterFactory),
      dispatcherFactory_(dispatcherFactory),
      threadSafeDispatchingDisposableFactory_(threadSafeDisposableFactory),
      disposableFactory_(disposableFactory) {}

std::shared_ptr<IWebrtcApplicationTrackMessageHandler>
WebrtcApplicationTrackMessageHandlerFactory::CreateWebrtcApplicationTrackMessageHandler(
    const std::shared_ptr<const protocol::stun::StunConnectionCollection>& stunConnections,
    const std::shared_ptr<const protocol::dtls::IDtlsContextManager>& dtlsContextManager,
    const std::shared_ptr<network::ITimerFactory>& timerFactory, const std::shared_ptr<protocol::sdp::Sdp>& sdp,
    const std::shared_ptr<threading::ThreadsafeDispatcher>& dispatcher,
    const std::shared_ptr<const RtpTimeSeriesBuilderFactory>& statisticsNames,
    const std::shared_ptr<logging::Logger>& logger) const {
    auto rtpHandler = streamStartingRtpMessageHandlerFactory_->CreateStreamStartingRtpMessageHandler(
        sdp, stunConnections, dtlsContextManager, timerFactory, statisticsNames, logger);
    auto converters = CreateTimeStampConverterCollection(sdp, dispatcher);
    auto rtcpHandler = streamStartingRtcpMessageHandlerFactory_->CreateStreamStartingRtcpSourceMessageHandler(
        sdp, stunConnections, dtlsContextManager, converters, statisticsNames, logger);
    return std::make_shared<WebrtcApplicationTrackMessageHandler>(
        rtpHandler, rtcpHandler, streamAdapterFactory_, dispatcherFactory_, dispatcher,
        threadSafeDispatchingDisposableFactory_, disposableFactory_, logger);
}

std::shared_ptr<protocol::rtcp::NtpTimeStampConverterCollection>
WebrtcApplicationTrackMessageHandlerFactory::CreateTimeStampConverterCollection(
    const std::shared_ptr<protocol::sdp::Sdp>& sdp,
    const std::shared_ptr<threading::ThreadsafeDispatcher>& dispatcher) const {
    auto converters = std::make_shared<protocol::rtcp::NtpTimeStampConverterCollection>();
    for (const auto& media : sdp->GetSdpMedias()) {
        protocol::sdp::SdpMediaSsrc ssrc = 0;
        if (!protocol::sdp::SdpAccessHelper::TryGetSsrc(media, &ssrc)) {
            TAVRIN_DEBUG_ASSERT(false, "Unable to get ssrc from sending sdp media");
            continue;
        }
        // The collection belongs to the thread of the RTCP handler, which is the dispatcher's.
        dispatcher->Dispatch(
            [converters, ssrc]() {
                converters->AddNtpTimeStampConverterIfNeeded(protocol::rtp::parsing::RtpSsrc(ssrc));
            },
            "add ntp time stamp");
    }
    return converters;
}

}  // namespace master
}  // namespace webrtc
}  // namespace tavrin
