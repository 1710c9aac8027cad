#pragma once

#include "Common/Disposable/IDisposable.h"
#include "Common/Event/EventHandler.h"

#include "Pipeline/Control/ControlPayloadInfo.h"
#include "Pipeline/Payload.h"
#include "Pipeline/Video/Dimensions.h"

#include <cstdint>
#include <memory>

namespace tavrin {
namespace webrtc {
class IMediaStreamTrack;
}  // namespace webrtc
namespace media {

class INativeFrameNotification;

// The meeting point of one media pipeline and those who watch it: stages raise events through the On
// operations, watchers register listeners and hold the returned registrations. Native frames and last-frame
// requests are delivered on the raising thread; the other events on the observer's own thread.
class IPayloadPipelineObserver {
public:
    using LastFrameCapturedOrRenderedRequestedEvent = event::EventHandler<>;
    using LastFrameCapturedOrRenderedReceivedEvent =
        event::EventHandler<const std::shared_ptr<const pipeline::Payload>&>;
    using FirstPayloadReceivedEvent = event::EventHandler<>;
    using NoPayloadReceivedEvent = event::EventHandler<>;
    using VideoDisplayDimensionsChangedEvent = event::EventHandler<const pipeline::video::Dimensions&>;
    // The notification is valid only during the call.
    using NativeFrameNotificationEvent = event::EventHandler<const INativeFrameNotification&>;
    using EndOfMediaStreamTrackEvent = event::EventHandler<const std::shared_ptr<webrtc::IMediaStreamTrack>&,
                                                           const pipeline::control::ControlPayloadInfo&>;

    virtual ~IPayloadPipelineObserver() = default;

    // Asks the pipeline for the frame it captured or rendered last; the answer comes as a last-frame event.
    virtual void RequestLastFrameCapturedOrRendered() = 0;
    virtual std::unique_ptr<disposable::IDisposable> RegisterLastFrameCapturedOrRenderedRequestedHandler(
        const LastFrameCapturedOrRenderedRequestedEvent::InternalDelegateType& listener) = 0;
    // An empty payload when none passed yet.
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
    virtual void OnNativeFrameNotification(const INativeFrameNotification& notification) = 0;
    virtual std::unique_ptr<disposable::IDisposable> RegisterEndOfMediaStreamTrackHandler(
        const EndOfMediaStreamTrackEvent::InternalDelegateType& listener) = 0;
    virtual void OnEndOfStreamReceivedForTrack(const std::shared_ptr<webrtc::IMediaStreamTrack>& track,
                                               const pipeline::control::ControlPayloadInfo& info) = 0;
    virtual uint64_t GetNativeFrameListenerCount() const = 0;
};

}  // namespace media
}  // namespace tavrin
