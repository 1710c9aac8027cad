#pragma once

#include "Media/INativeFrameNotification.h"

#include "Common/Event/EventHandler.h"
#include "Pipeline/Threading/IBufferWorker.h"

#include <memory>

namespace tavrin {
namespace event {
class EventHandlerFactory;
}  // namespace event
namespace pipeline {
class PayloadFactory;
}  // namespace pipeline
namespace media {

class INativeFrameToPayloadConverterStrategy;
class IPayloadToNativeFrameConverterStrategy;

// The buffer worker of the native frame stage: for each media payload it raises one notification, through
// which the listeners read the payload as a native frame, write a frame in its place or drop it, on the
// stage's thread. A payload neither written nor dropped goes on unchanged; each write sends one replacement.
class NativePayloadProcessorWorker final : public pipeline::threading::IBufferWorker {
public:
    using NativeFrameNotificationEvent = event::EventHandler<const INativeFrameNotification&>;

    NativePayloadProcessorWorker(
        const std::shared_ptr<IPayloadToNativeFrameConverterStrategy>& payloadToNativeFrameConverterStrategy,
        const std::shared_ptr<INativeFrameToPayloadConverterStrategy>& nativeFrameToPayloadConverterStrategy,
        const std::shared_ptr<const pipeline::PayloadFactory>& payloadFactory,
        const event::EventHandlerFactory& eventHandlerFactory);

    void ProcessIncomingPayload(
        const std::shared_ptr<pipeline::Payload>& payload,
        const pipeline::MediaSinkHandler2<const std::shared_ptr<pipeline::Payload>&>& sink) override;
    void Print(std::ostream* stream) const override;

    const std::shared_ptr<NativeFrameNotificationEvent>& GetNativeFrameNotificationEvent() const {
        return nativeFrameNotificationEvent_;
    }

private:
    using Sink = pipeline::MediaSinkHandler2<const std::shared_ptr<pipeline::Payload>&>;

    void OnReadRequest(const std::shared_ptr<pipeline::Payload>& payload,
                       const boost::optional<pipeline::MediaProtocol>& desiredFormat,
                       const std::function<void(const NativeFrameHolder&)>& callback) const;
    void OnWriteRequest(const std::shared_ptr<pipeline::Payload>& payload, const NativeFrameHolder& frame,
                        const Sink& sink) const;

    const std::shared_ptr<IPayloadToNativeFrameConverterStrategy> payloadToNativeFrameConverterStrategy_;
    const std::shared_ptr<INativeFrameToPayloadConverterStrategy> nativeFrameToPayloadConverterStrategy_;
    const std::shared_ptr<const pipeline::PayloadFactory> payloadFactory_;
    const std::shared_ptr<NativeFrameNotificationEvent> nativeFrameNotificationEvent_;
};

}  // namespace media
}  // namespace tavrin
