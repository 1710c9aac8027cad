#pragma once

#include <memory>

namespace tavrin {
namespace disposable {
class DisposableFactory;
}  // namespace disposable
namespace event {
class EventHandlerFactory;
}  // namespace event
namespace protocol {
namespace rtcp {
class SenderReportPipelineFactory;
}  // namespace rtcp
}  // namespace protocol
namespace webrtc {
class StreamAdapterFactory;
class ThreadDispatchedStreamManager;
}  // namespace webrtc
namespace media {
class PayloadPipelineRenderDeviceFactory;
namespace converter {

// Makes the sender-report pipelines of converted streams.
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
