#pragma once

#include "Protocol/Rtp/Parsing/RtpSsrc.h"

#include <boost/optional.hpp>

#include <memory>

namespace tavrin {
namespace disposable {
class DisposableFactory;
}  // namespace disposable
namespace disposable {
class IDisposable;
}  // namespace disposable
namespace event {
class EventHandlerFactory;
}  // namespace event
namespace logging {
class Logger;
}  // namespace logging
namespace protocol {
namespace rtcp {
class IBitRateLimitationMonitor;
class SenderReportPipelineFactory;
}  // namespace rtcp
}  // namespace protocol
namespace threading {
class ThreadsafeDispatcher;
}  // namespace threading
namespace webrtc {
class IStreamOrigin;
class IStreamSubscription;
class StreamAdapterFactory;
class ThreadDispatchedStreamManager;
}  // namespace webrtc
namespace media {
class PayloadPipelineRenderDeviceFactory;
namespace converter {

// Makes the sender-report pipelines of streams this process produces: the RTP that leaves on a stream
// drives RTCP sender reports for its SSRC, published on the stream's origin.
class SenderReportPipelineFactory final {
public:
    SenderReportPipelineFactory(
        const std::shared_ptr<webrtc::StreamAdapterFactory>& streamAdapterFactory,
        const std::shared_ptr<webrtc::ThreadDispatchedStreamManager>& threadDispatchedStreamManager,
        const std::shared_ptr<PayloadPipelineRenderDeviceFactory>& payloadPipelineRenderDeviceFactory,
        const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
        const std::shared_ptr<event::EventHandlerFactory>& eventHandlerFactory,
        const std::shared_ptr<protocol::rtcp::SenderReportPipelineFactory>& rtcpSenderReportPipelineFactory)
        : streamAdapterFactory_(streamAdapterFactory),
          threadDispatchedStreamManager_(threadDispatchedStreamManager),
          payloadPipelineRenderDeviceFactory_(payloadPipelineRenderDeviceFactory),
          disposableFactory_(disposableFactory),
          eventHandlerFactory_(eventHandlerFactory),
          rtcpSenderReportPipelineFactory_(rtcpSenderReportPipelineFactory) {}

    // *dispatchedSubscription receives the subscription's decorator dispatched on the dispatcher, on which
    // the pipeline runs. The result owns everything the call set up; releasing it ends the reports.
    std::unique_ptr<disposable::IDisposable> CreateSenderReportPipeline(
        const protocol::rtp::parsing::RtpSsrc& ssrc, const std::shared_ptr<threading::ThreadsafeDispatcher>& dispatcher,
        const std::shared_ptr<webrtc::IStreamOrigin>& origin,
        const std::shared_ptr<webrtc::IStreamSubscription>& subscription,
        const std::shared_ptr<logging::Logger>& logger,
        std::shared_ptr<webrtc::IStreamSubscription>* dispatchedSubscription,
        const boost::optional<std::shared_ptr<protocol::rtcp::IBitRateLimitationMonitor>>& monitor) const;

    const std::shared_ptr<webrtc::StreamAdapterFactory>& GetStreamAdapterFactory() const {
        return streamAdapterFactory_;
    }
    const std::shared_ptr<webrtc::ThreadDispatchedStreamManager>& GetThreadDispatchedStreamManager() const {
        return threadDispatchedStreamManager_;
    }
    const std::shared_ptr<PayloadPipelineRenderDeviceFactory>& GetPayloadPipelineRenderDeviceFactory() const {
        return payloadPipelineRenderDeviceFactory_;
    }
    const std::shared_ptr<const disposable::DisposableFactory>& GetDisposableFactory() const {
        return disposableFactory_;
    }
    const std::shared_ptr<event::EventHandlerFactory>& GetEventHandlerFactory() const { return eventHandlerFactory_; }
    const std::shared_ptr<protocol::rtcp::SenderReportPipelineFactory>& GetRtcpSenderReportPipelineFactory() const {
        return rtcpSenderReportPipelineFactory_;
    }

private:
    const std::shared_ptr<webrtc::StreamAdapterFactory> streamAdapterFactory_;
    const std::shared_ptr<webrtc::ThreadDispatchedStreamManager> threadDispatchedStreamManager_;
    const std::shared_ptr<PayloadPipelineRenderDeviceFactory> payloadPipelineRenderDeviceFactory_;
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    const std::shared_ptr<event::EventHandlerFactory> eventHandlerFactory_;
    const std::shared_ptr<protocol::rtcp::SenderReportPipelineFactory> rtcpSenderReportPipelineFactory_;
};

}  // namespace converter
}  // namespace media
}  // namespace tavrin
