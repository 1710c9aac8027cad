#pragma once

#include "Common/Disposable/IDisposable.h"
#include "Common/Event/EventHandler.h"
#include "Pipeline/Control/ControlPayloadInfo.h"
#include "Pipeline/Video/Dimensions.h"

#include <cstdint>
#include <memory>

namespace tavrin {
namespace pipeline {
class Payload;
}  // namespace pipeline
namespace webrtc {
class IMediaStreamTrack;
}  // namespace webrtc
namespace media {

// Defined with the SDK's media types; only referred to here.
class INativeFrameNotification;

// The meeting point of one capture or render pipeline and everybody who wants to know what happens in
// it: stages raise the events through the On operations, interested parties register for them and end
// their registration by releasing the disposable they got back.
class IPayloadPipelineObserver {
public:
    using LastFrameCapturedOrRenderedRequestedEvent = event::EventHandler<>;
    using LastFrameCapturedOrRenderedReceivedEvent =
        event::EventHandler<const std::shared_ptr<const pipeline::Payload>&>;
    using FirstPayloadReceivedEvent = event::EventHandler<>;
    using NoPayloadReceivedEvent = event::EventHandler<>;
    using VideoDisplayDimensionsChangedEvent = event::EventHandler<const pipeline::video::Dimensions&>;
    using NativeFrameNotificationEvent = event::EventHandler<const INativeFrameNotification&>;
    using EndOfMediaStreamTrackEvent = event::EventHandler<const std::shared_ptr<webrtc::IMediaStreamTrack>&,
                                                           const pipeline::control::ControlPayloadInfo&>;

    virtual ~IPayloadPipelineObserver() = default;

    // Asks the pipeline for the frame it captured or rendered last; the answer comes later through
    // OnLastFrameCapturedOrRendered, possibly on another thread.
    virtual void RequestLastFrameCapturedOrRendered() = 0;
    virtual std::unique_ptr<disposable::IDisposable> RegisterLastFrameCapturedOrRenderedRequestedHandler(
        const LastFrameCapturedOrRenderedRequestedEvent::InternalDelegateType& listener) = 0;
    // The frame may be null: no frame has passed yet.
    virtual void OnLastFrameCapturedOrRendered(const std::shared_ptr<const pipeline::Payload>& payload) = 0;
    virtual std::unique_ptr<disposable::IDisposable> RegisterLastFrameCapturedOrRenderedReceivedHandler(
        const LastFrameCapturedOrRenderedReceivedEvent::InternalDelegateType& listener) = 0;
    virtual std::unique_ptr<disposable::IDisposable> RegisterFirstPayloadReceivedHandler(
        const FirstPayloadReceivedEvent::InternalDelegateType& listener) = 0;
    virtual void OnFirstPayloadReceived() = 0;
    virtual std::unique_ptr<disposable::IDisposable> RegisterNoPayloadReceivedHandler(
        const NoPayloadReceivedEvent::InternalDelegateType& listener) = 0;
    virtual void OnNoPayloadReceived() = 0;
    virtual std::unique_ptr<disposable::IDisposable> RegisterVideoDisplayDimensionsChangedHandler(
        const VideoDisplayDimensionsChangedEvent::InternalDelegateType& listener) = 0;
    virtual void OnVideoDisplayDimensionsChanged(const pipeline::video::Dimensions& dimensions) = 0;
    virtual std::unique_ptr<disposable::IDisposable> RegisterNativeFrameNotificationHandler(
        const NativeFrameNotificationEvent::InternalDelegateType& listener) = 0;
    // Raised on the calling thread: the notification is valid only during the call.
    virtual void OnNativeFrameNotification(const INativeFrameNotification& notification) = 0;
    virtual std::unique_ptr<disposable::IDisposable> RegisterEndOfMediaStreamTrackHandler(
        const EndOfMediaStreamTrackEvent::InternalDelegateType& listener) = 0;
    virtual void OnEndOfStreamReceivedForTrack(const std::shared_ptr<webrtc::IMediaStreamTrack>& track,
                                               const pipeline::control::ControlPayloadInfo& info) = 0;
    virtual uint64_t GetNativeFrameListenerCount() const = 0;
};

}  // namespace media
}  // namespace tavrin
