#pragma once

#include "Common/Generic/IFactory.h"
#include "Common/Meta/TypeList.h"
#include "Media/Converter/IStreamConversionStrategy.h"
#include "Pipeline/MediaProtocol.h"
#include "Pipeline/PayloadFlows.h"

#include <cstdint>
#include <memory>

namespace tavrin {
namespace disposable {
class DisposableFactory;
}  // namespace disposable
namespace environment {
class ITimeProvider;
}  // namespace environment
namespace event {
class EventHandlerFactory;
}  // namespace event
namespace memory {
class BufferFactory;
}  // namespace memory
namespace pipeline {
class PayloadFactory;
template <typename T>
class PayloadPipelineFactory2;
}  // namespace pipeline
namespace protocol {
namespace rtcp {
class BitRateLimitationMonitorFactory;
class IBitRateControllerFactory;
}  // namespace rtcp
namespace sdp {
class SdpStringReaderWriter;
}  // namespace sdp
}  // namespace protocol
namespace webrtc {
class IStreamManager;
class StreamAdapterFactory;
class ThreadDispatchedStreamManager;
}  // namespace webrtc
namespace media {
class PayloadPipelineObserverFactory;
class PayloadPipelineParametersFactory;
class PayloadPipelineRenderDeviceFactory;
namespace video {
class IVideoPipelineBuilder;
}  // namespace video
namespace converter {
class SenderReportPipelineFactory;

// Encodes a stream of raw video frames (I420, NV12) into a new RTP stream of the output protocol inside the
// process, with its own description, sender reports, bit-rate control and key-frame requests. What a
// conversion builds is owned by the subscription it returns (see Convert).
class VideoStreamConversionStrategy final : public IStreamConversionStrategy {
public:
    using VideoPipelineBuilderFactory = generic::IFactory<video::IVideoPipelineBuilder, meta::TypeList<>>;

    VideoStreamConversionStrategy(
        const pipeline::MediaProtocol& outputProtocol, uint8_t outputPayloadType,
        const std::shared_ptr<webrtc::IStreamManager>& streamManager,
        const std::shared_ptr<const webrtc::StreamAdapterFactory>& streamAdapterFactory,
        const std::shared_ptr<webrtc::ThreadDispatchedStreamManager>& threadDispatchedStreamManager,
        const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
        const std::shared_ptr<const protocol::sdp::SdpStringReaderWriter>& sdpStringReaderWriter,
        const std::shared_ptr<protocol::rtcp::IBitRateControllerFactory>& bitRateControllerFactory,
        const std::shared_ptr<protocol::rtcp::BitRateLimitationMonitorFactory>& bitRateLimitationMonitorFactory,
        const std::shared_ptr<environment::ITimeProvider>& timeProvider,
        const std::shared_ptr<const pipeline::PayloadFactory>& payloadFactory,
        const std::shared_ptr<const pipeline::PayloadPipelineFactory2<pipeline::SharedPayloadFlow>>&
            payloadPipelineFactory,
        const std::shared_ptr<const PayloadPipelineRenderDeviceFactory>& payloadPipelineRenderDeviceFactory,
        const std::shared_ptr<SenderReportPipelineFactory>& senderReportPipelineFactory,
        const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
        const std::shared_ptr<event::EventHandlerFactory>& eventHandlerFactory,
        const std::shared_ptr<VideoPipelineBuilderFactory>& videoPipelineBuilderFactory,
        const std::shared_ptr<PayloadPipelineParametersFactory>& payloadPipelineParametersFactory,
        const std::shared_ptr<PayloadPipelineObserverFactory>& payloadPipelineObserverFactory,
        const std::shared_ptr<logging::Logger>& logger);

    // True when a payload type of the stream carries I420 or NV12.
    bool NeedsConversion(const std::shared_ptr<webrtc::IStreamSubscription>& subscription) const override;

    // The subscription to the encoded stream; it owns the new origin, the encoding pipeline and the handlers
    // on the input, so releasing it ends the conversion. The bit-rate controller lives with the input
    // subscription, the sender reports with the first media section. The input itself comes back when the
    // input or the new stream does not describe exactly one protocol and payload type.
    std::shared_ptr<webrtc::IStreamSubscription> Convert(
        const std::shared_ptr<webrtc::IStreamSubscription>& subscription,
        const std::shared_ptr<threading::ThreadsafeDispatcher>& dispatcher,
        const std::shared_ptr<protocol::sdp::SdpMedia>& firstMedia,
        const std::shared_ptr<protocol::sdp::SdpMedia>& secondMedia,
        const std::shared_ptr<logging::Logger>& logger) override;

    const pipeline::MediaProtocol& GetOutputProtocol() const { return outputProtocol_; }
    uint8_t GetOutputPayloadType() const { return outputPayloadType_; }

private:
    const pipeline::MediaProtocol outputProtocol_;
    const uint8_t outputPayloadType_;
    const std::shared_ptr<webrtc::IStreamManager> streamManager_;
    const std::shared_ptr<const webrtc::StreamAdapterFactory> streamAdapterFactory_;
    const std::shared_ptr<webrtc::ThreadDispatchedStreamManager> threadDispatchedStreamManager_;
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    const std::shared_ptr<const protocol::sdp::SdpStringReaderWriter> sdpStringReaderWriter_;
    const std::shared_ptr<protocol::rtcp::IBitRateControllerFactory> bitRateControllerFactory_;
    const std::shared_ptr<protocol::rtcp::BitRateLimitationMonitorFactory> bitRateLimitationMonitorFactory_;
    const std::shared_ptr<environment::ITimeProvider> timeProvider_;
    const std::shared_ptr<const pipeline::PayloadFactory> payloadFactory_;
    const std::shared_ptr<const pipeline::PayloadPipelineFactory2<pipeline::SharedPayloadFlow>> payloadPipelineFactory_;
    const std::shared_ptr<const PayloadPipelineRenderDeviceFactory> payloadPipelineRenderDeviceFactory_;
    const std::shared_ptr<SenderReportPipelineFactory> senderReportPipelineFactory_;
    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
    const std::shared_ptr<event::EventHandlerFactory> eventHandlerFactory_;
    const std::shared_ptr<VideoPipelineBuilderFactory> videoPipelineBuilderFactory_;
    const std::shared_ptr<PayloadPipelineParametersFactory> payloadPipelineParametersFactory_;
    const std::shared_ptr<PayloadPipelineObserverFactory> payloadPipelineObserverFactory_;
    const std::shared_ptr<logging::Logger> logger_;
};

}  // namespace converter
}  // namespace media
}  // namespace tavrin
