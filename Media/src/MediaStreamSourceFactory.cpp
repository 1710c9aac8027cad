/*
 * Turns a stream subscription into a media source that a render device can be attached to.
 * Incoming messages reach a handler registered on the subscription, pass through a small payload
 * pipeline and come out at the sink adapter that the returned source exposes. Application streams
 * go straight into that pipeline, while other media is first decoded from RTP. The subscription
 * holds the adapters as disposables, and the handlers refer to their targets only weakly.
 */
#include "Media/MediaStreamSourceFactory.h"

#include "Media/IRenderDevice.h"
#include "Media/MediaSourceRenderDeviceAdapter.h"
#include "Media/MediaSourceWithControls.h"
#include "Media/PayloadPipelineRenderDeviceFactory.h"
#include "Media/RenderDeviceSinkFilter.h"
#include "Media/RenderDeviceState.h"
#include "Media/RtpDecoderFilter.h"
#include "Media/RtpRenderDeviceAdapter.h"
#include "Media/Stream/StreamControlPayloadAdapter.h"
#include "Media/Stream/StreamSubscriberMediaSourceControl.h"

#include "Common/Disposable/DisposableWrapper.h"
#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/Memory/Buffer2IBufferAdapter.h"
#include "Common/Memory/Buffer2View.h"
#include "Common/System/Checks.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadPipelineFactory2.h"
#include "Protocol/Sdp/Sdp.h"
#include "Webrtc/IStreamSubscription.h"
#include "Webrtc/StreamHelper.h"

#include <ostream>

namespace tavrin {
namespace media {

namespace {

// Redundancy formats: recovered before the decoder, never decoded by it.
bool IsRedundancyFormat(pipeline::MediaProtocol protocol) {
    return protocol == pipeline::MediaProtocol::kRed || protocol == pipeline::MediaProtocol::kUlpfec;
}

// Start and stop do nothing; the stream is not asked for key frames.
class StreamingSourceControls final : public IMediaSourceControl,
                                      public std::enable_shared_from_this<StreamingSourceControls> {
public:
    MediaStatus Start() override { return static_cast<MediaStatus>(0); }
    MediaStatus Stop() override { return static_cast<MediaStatus>(0); }
    void RecoverSignal() override {}
    // Works only while a shared_ptr owns the object, as it does when CreateSource makes it with
    // make_shared.
    std::shared_ptr<IMediaSourceControl> Unwrap() override { return shared_from_this(); }
};

// Makes sure a payload's bytes are held as an IBuffer, sharing them.
class IBufferEnsuringFilter final : public pipeline::ISharedPayloadFilter {
public:
    void ApplyFilter(pipeline::SharedPayloadFlow payload, const pipeline::SharedPayloadSinkHandler& sink) override {
        // A payload already in the wanted form passes through unchanged, and so does one that has
        // neither kind of buffer, since there is nothing to wrap.
        if (payload->HasMediaDataAsIBuffer() || !payload->HasMediaDataAsBuffer2()) {
            sink(payload);
            return;
        }
        std::shared_ptr<const memory::IBuffer> adapter = std::make_shared<const memory::Buffer2IBufferAdapter>(
            memory::Buffer2(memory::Buffer2View<const uint8_t*>(payload->GetBuffer2())));
        pipeline::PayloadBuilder builder;
        // Builds a new payload from the old one and the adapter, because the incoming payload is
        // shared and others may still be reading it.
        sink(builder.WithPayload(payload, adapter).BuildPayloadWithMoving());
    }
    void Print(std::ostream* stream) const override { *stream << "IBufferEnsuringFilter[]"; }
};

}  // namespace

// Requires an SDP with exactly one media section, so that the media type and SSRC read from the
// subscription are unambiguous.
std::shared_ptr<IMediaSource> MediaStreamSourceFactory::CreateSource(
    const std::shared_ptr<webrtc::IStreamSubscription>& subscription) const {
    const auto sdp = subscription->GetSdp();
    TAVRIN_CHECK(sdp != nullptr && sdp->GetSdpMedias().size() == 1, "Subscription needs one media track");
    const pipeline::MediaType mediaType = webrtc::StreamHelper::GetMediaType(subscription);

    // Stays empty for application streams, which skip the RTP decoder.
    RtpDecoderFilter::PayloadTypeMap payloadTypes;
    if (mediaType != pipeline::MediaType::kApplication) {
        payloadTypes = webrtc::StreamHelper::GetPayloadTypeToMediaProtocolMapping(subscription);
        for (auto entry = payloadTypes.begin(); entry != payloadTypes.end();) {
            // erase returns the next valid entry, whereas advancing an erased iterator would be
            // undefined. A map with 111 for an audio format and 63 for kRed keeps only 111.
            entry = IsRedundancyFormat(entry->second) ? payloadTypes.erase(entry) : std::next(entry);
        }
    }

    const auto builder = payloadPipelineFactory_->CreatePayloadPipelineBuilder();
    // Joins the two halves: the pipeline's only filter writes into this adapter, and the returned
    // source is built on it. It has a RenderDeviceState of its own, separate from that of the
    // pipeline device.
    const auto sinkAdapter =
        std::make_shared<MediaSourceRenderDeviceAdapter>(std::make_shared<RenderDeviceState>(eventHandlerFactory_));
    builder->AddFilter(std::make_shared<RenderDeviceSinkFilter>(sinkAdapter));
    const auto pipelineDevice = payloadPipelineRenderDeviceFactory_->CreatePayloadPipelineRenderDevice(
        std::make_shared<RenderDeviceState>(eventHandlerFactory_), builder->BuildPayloadPipeline(), logger_);
    const auto controlAdapter = std::make_shared<stream::StreamControlPayloadAdapter>(
        pipelineDevice, bufferFactory_, payloadFactory_, timeProvider_, disposableFactory_);

    if (mediaType == pipeline::MediaType::kApplication) {
        // The subscription keeps the handler, so a strong pointer in it would tie the device's
        // life to the registration. Once the device is gone, the handler returns false to report
        // the message as not handled.
        const std::weak_ptr<IRenderDevice> weakDevice = pipelineDevice;
        subscription->AddDisposable(subscription->RegisterRtpMessageHandler(
            [weakDevice](const std::shared_ptr<pipeline::Payload>& message) {
                const auto device = weakDevice.lock();
                if (!device) {
                    return false;
                }
                device->Render(message);
                return true;
            },
            "Media Streaming Source"));
        subscription->AddDisposable(std::make_unique<disposable::DisposableWrapper<>>(controlAdapter));
        return std::make_shared<MediaSourceWithControls>(sinkAdapter, std::make_shared<StreamingSourceControls>());
    }

    // The payload type map is moved into the decoder and must not be read after this point.
    const auto decoder =
        std::make_shared<RtpDecoderFilter>(mediaType, std::move(payloadTypes), payloadFactory_, logger_,
                                           std::chrono::microseconds(0), pipeline::PayloadInfo::Undefined());
    // Sets the order for each RTP message: decode, make sure the bytes are an IBuffer, then render
    // into the pipeline device.
    const auto rtpAdapter =
        std::make_shared<RtpRenderDeviceAdapter>(decoder, std::make_shared<IBufferEnsuringFilter>(), pipelineDevice);
    // Only the RTP path attaches the control adapter; the subscription is passed for both of its
    // arguments.
    controlAdapter->Attach(subscription, subscription);

    const std::weak_ptr<RtpRenderDeviceAdapter> weakAdapter = rtpAdapter;
    subscription->AddDisposable(subscription->RegisterRtpMessageHandler(
        [weakAdapter](const std::shared_ptr<pipeline::Payload>& message) {
            const auto adapter = weakAdapter.lock();
            if (!adapter) {
                return false;
            }
            adapter->HandleRtpMessage(message);
            return true;
        },
        "Media Rtp Source"));
    // The handler holds the adapter only weakly, so this entry is what keeps it after the method
    // returns. Without it the lock above could fail and messages would go unhandled.
    subscription->AddDisposable(std::make_unique<disposable::DisposableWrapper<>>(rtpAdapter));
    subscription->AddDisposable(std::make_unique<disposable::DisposableWrapper<>>(controlAdapter));

    // Unlike the application path, this source gets controls that work on the subscription,
    // addressed by its SSRC.
    const auto controls = std::make_shared<stream::StreamSubscriberMediaSourceControl>(
        webrtc::StreamHelper::GetSsrc(subscription), subscription);
    return std::make_shared<MediaSourceWithControls>(sinkAdapter, controls);
}

}  // namespace media
}  // namespace tavrin
