#pragma once

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Threading/IDispatcherFactory.h"
#include "Common/Threading/ThreadSafeDispatchingDisposableFactory.h"
#include "Common/Threading/ThreadsafeDispatcher.h"
#include "Webrtc/Master/IStreamStartingRtcpMessageHandlerFactory.h"
#include "Webrtc/Master/IStreamStartingRtpMessageHandlerFactory.h"
#include "Webrtc/Master/IWebrtcApplicationTrackMessageHandler.h"
#include "Webrtc/StreamAdapterFactory.h"

#include <memory>

namespace tavrin {
namespace webrtc {
namespace master {

// Makes the application-track message handler of one slave with its RTP and RTCP stream-starting
// handlers and one NTP time-stamp converter per SSRC of the sending side's description.
class WebrtcApplicationTrackMessageHandlerFactory {
public:
    WebrtcApplicationTrackMessageHandlerFactory(
        const std::shared_ptr<const IStreamStartingRtpMessageHandlerFactory>& streamStartingRtpMessageHandlerFactory,
        const std::shared_ptr<const IStreamStartingRtcpMessageHandlerFactory>& streamStartingRtcpMessageHandlerFactory,
        const std::shared_ptr<const StreamAdapterFactory>& streamAdapterFactory,
        const std::shared_ptr<const threading::IDispatcherFactory>& dispatcherFactory,
        const std::shared_ptr<const threading::ThreadSafeDispatchingDisposableFactory>& threadSafeDisposableFactory,
        const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory);

    std::shared_ptr<IWebrtcApplicationTrackMessageHandler> CreateWebrtcApplicationTrackMessageHandler(
        const std::shared_ptr<const protocol::stun::StunConnectionCollection>& stunConnections,
        const std::shared_ptr<const protocol::dtls::IDtlsContextManager>& dtlsContextManager,
        const std::shared_ptr<network::ITimerFactory>& timerFactory, const std::shared_ptr<protocol::sdp::Sdp>& sdp,
        const std::shared_ptr<threading::ThreadsafeDispatcher>& dispatcher,
        const std::shared_ptr<const RtpTimeSeriesBuilderFactory>& statisticsNames,
        const std::shared_ptr<logging::Logger>& logger) const;

private:
    std::shared_ptr<protocol::rtcp::NtpTimeStampConverterCollection> CreateTimeStampConverterCollection(
        const std::shared_ptr<protocol::sdp::Sdp>& sdp,
        const std::shared_ptr<threading::ThreadsafeDispatcher>& dispatcher) const;

    const std::shared_ptr<const IStreamStartingRtpMessageHandlerFactory> streamStartingRtpMessageHandlerFactory_;
    const std::shared_ptr<const IStreamStartingRtcpMessageHandlerFactory> streamStartingRtcpMessageHandlerFactory_;
    const std::shared_ptr<const StreamAdapterFactory> streamAdapterFactory_;
    const std::shared_ptr<const threading::IDispatcherFactory> dispatcherFactory_;
    const std::shared_ptr<const threading::ThreadSafeDispatchingDisposableFactory>
        threadSafeDispatchingDisposableFactory_;
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
};

}  // namespace master
}  // namespace webrtc
}  // namespace tavrin
