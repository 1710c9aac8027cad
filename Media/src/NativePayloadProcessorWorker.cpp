/*
 * Turns each media payload into a notification and lets the listeners' requests decide what
 * reaches the sink. The notification's callbacks lead to OnReadRequest and OnWriteRequest, which
 * leave the conversion to the two strategies. A local flag, shared by the write and drop
 * callbacks, tells after the event whether the original still has to be sent.
 */
#include "NativePayloadProcessorWorker.h"

#include "Media/INativeFrameToPayloadConverterStrategy.h"
#include "Media/IPayloadToNativeFrameConverterStrategy.h"
#include "Media/NativeFrameNotification.h"

#include "Common/Event/EventHandlerFactory.h"
#include "Common/System/Checks.h"
#include "Pipeline/MediaType.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadBuilder.h"

#include <ostream>

namespace tavrin {
namespace media {

// The event handler factory serves only to create this worker's own event and is not kept.
NativePayloadProcessorWorker::NativePayloadProcessorWorker(
    const std::shared_ptr<IPayloadToNativeFrameConverterStrategy>& payloadToNativeFrameConverterStrategy,
    const std::shared_ptr<INativeFrameToPayloadConverterStrategy>& nativeFrameToPayloadConverterStrategy,
    const std::shared_ptr<const pipeline::PayloadFactory>& payloadFactory,
    const event::EventHandlerFactory& eventHandlerFactory)
    : payloadToNativeFrameConverterStrategy_(payloadToNativeFrameConverterStrategy),
      nativeFrameToPayloadConverterStrategy_(nativeFrameToPayloadConverterStrategy),
      payloadFactory_(payloadFactory),
      nativeFrameNotificationEvent_(eventHandlerFactory.CreateEventHandler<NativeFrameNotificationEvent>()) {}

void NativePayloadProcessorWorker::ProcessIncomingPayload(const std::shared_ptr<pipeline::Payload>& payload,
                                                          const Sink& sink) {
    // Control payloads skip the event, so listeners can neither delay nor drop them.
    if (payload->GetMediaType() == pipeline::MediaType::kControl) {
        sink(payload);
        return;
    }
    // Cleared by a write or a drop; the notification lives only while its event is triggered.
    bool forward = true;
    // The callbacks refer to the parameters and to a local of this call, so a listener must not
    // keep them or call them after the event has been handled.
    const NativeFrameNotification notification(
        payload->GetMediaType(), payload->GetPayloadIdentifier().GetValue(),
        [this, &payload](const std::function<void(const NativeFrameHolder&)>& callback,
                         const boost::optional<pipeline::MediaProtocol>& desiredFormat) {
            OnReadRequest(payload, desiredFormat, callback);
        },
        [this, &payload, &sink, &forward](const NativeFrameHolder& frame) {
            // Cleared before the conversion is tried: if that fails, the original is not sent as a
            // fallback. A drop clears the same flag and nothing else, so a write made in the same
            // notification still sends its replacement.
            forward = false;
            OnWriteRequest(payload, frame, sink);
        },
        [&forward]() { forward = false; });
    nativeFrameNotificationEvent_->Trigger(notification);
    // Must come after the trigger, since the listeners settle the flag while the event is being
    // handled.
    if (forward) {
        sink(payload);
    }
}

// Reading leaves the forward flag alone, so a payload that was only read goes on unchanged.
// Without a desired format, the strategy's overload without a format argument is used. The
// listener gets the frame through the callback and no result value; a failed conversion shows up
// only in the debug assertion.
void NativePayloadProcessorWorker::OnReadRequest(const std::shared_ptr<pipeline::Payload>& payload,
                                                 const boost::optional<pipeline::MediaProtocol>& desiredFormat,
                                                 const std::function<void(const NativeFrameHolder&)>& callback) const {
    if (desiredFormat) {
        const bool converted =
            payloadToNativeFrameConverterStrategy_->TryConvertToNativeFrame(payload, *desiredFormat, callback);
        TAVRIN_DEBUG_ASSERT(converted, "Failed to convert payload ["
                                           << *payload << "] to a native frame with desired format [" << *desiredFormat
                                           << "]");
    } else {
        const bool converted = payloadToNativeFrameConverterStrategy_->TryConvertToNativeFrame(payload, callback);
        TAVRIN_DEBUG_ASSERT(converted, "Failed to convert payload [" << *payload << "] to a native frame");
    }
}

void NativePayloadProcessorWorker::OnWriteRequest(const std::shared_ptr<pipeline::Payload>& payload,
                                                  const NativeFrameHolder& frame, const Sink& sink) const {
    // Two things are called converted: outside the lambda the success flag, inside it the payload
    // made from the frame. The lambda refers to the payload and the sink, so the strategy must
    // call it before ProcessIncomingPayload ends.
    const bool converted = nativeFrameToPayloadConverterStrategy_->TryConvertToPayload(
        frame, [&payload, &sink](const std::shared_ptr<const pipeline::Payload>& converted) {
            // Starting from the original keeps everything that the calls below do not override;
            // protocol, times and data come from the written frame.
            pipeline::PayloadBuilder builder(payload);
            builder.WithMediaProtocol(converted->GetMediaProtocol())
                .WithTimeStamp(converted->GetTimeStamp())
                .WithDuration(converted->GetDuration())
                .WithMediaData(converted->GetMediaData());
            // The original's media type decides, so the converted payload must carry info of that
            // same type.
            switch (payload->GetMediaType()) {
                case pipeline::MediaType::kVideo: {
                    // A copy of the original's info, in which just the two dimensions change. A
                    // 640x360 frame written over a 1280x720 payload thus brings its own size,
                    // while the other video fields stay as they were.
                    auto info = payload->GetPayloadInfo().GetVideoInfo();
                    const auto& written = converted->GetPayloadInfo().GetVideoInfo();
                    info.displayDimensions = written.displayDimensions;
                    info.storageDimensions = written.storageDimensions;
                    builder.WithPayloadInfo(pipeline::PayloadInfo(info));
                    break;
                }
                // Audio info is taken whole from the converted payload, so nothing of the
                // original's audio description remains.
                case pipeline::MediaType::kAudio:
                    builder.WithPayloadInfo(converted->GetPayloadInfo());
                    break;
                // Other media types get the new data but keep the original's payload info.
                default:
                    break;
            }
            sink(builder.BuildPayloadWithMoving());
        });
    TAVRIN_DEBUG_ASSERT(converted,
                        "Failed to convert native frame to payload while processing payload [" << *payload << "]");
}

void NativePayloadProcessorWorker::Print(std::ostream* stream) const {
    *stream << "NativePayloadProcessorWorker[]";
}

}  // namespace media
}  // namespace tavrin
