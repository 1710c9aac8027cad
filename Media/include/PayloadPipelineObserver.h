#pragma once

#include "Media/IPayloadPipelineObserver.h"

#include <memory>
#include <mutex>
#include <optional>

namespace tavrin {
namespace event {
class EventHandlerFactory;
}  // namespace event
namespace media {

// The observer of one pipeline. Every event reaches its listeners on the thread that raises it, and a
// registration is in force before it returns. A registrant of the first-payload or no-payload event
// learns the current data state exactly once: at registration when that state has been reached, else
// at the next event. A failing listener of a pipeline event is logged and never reaches the raising
// pipeline thread; listeners of the native frame notification and the last-frame request, which run
// inside the raiser's work, do reach it.
class PayloadPipelineObserver final : public IPayloadPipelineObserver,
                                      public std::enable_shared_from_this<PayloadPipelineObserver> {
public:
    explicit PayloadPipelineObserver(const std::shared_ptr<event::EventHandlerFactory>& eventHandlerFactory);

    void RequestLastFrameCapturedOrRendered() override;
    std::unique_ptr<disposable::IDisposable> RegisterLastFrameCapturedOrRenderedRequestedHandler(
        const LastFrameCapturedOrRenderedRequestedEvent::InternalDelegateType& listener) override;
    void OnLastFrameCapturedOrRendered(const std::shared_ptr<const pipeline::Payload>& payload) override;
    std::unique_ptr<disposable::IDisposable> RegisterLastFrameCapturedOrRenderedReceivedHandler(
        const LastFrameCapturedOrRenderedReceivedEvent::InternalDelegateType& listener) override;
    std::unique_ptr<disposable::IDisposable> RegisterFirstPayloadReceivedHandler(
        const FirstPayloadReceivedEvent::InternalDelegateType& listener) override;
    void OnFirstPayloadReceived() override;
    std::unique_ptr<disposable::IDisposable> RegisterNoPayloadReceivedHandler(
        const NoPayloadReceivedEvent::InternalDelegateType& listener) override;
    void OnNoPayloadReceived() override;
    std::unique_ptr<disposable::IDisposable> RegisterVideoDisplayDimensionsChangedHandler(
        const VideoDisplayDimensionsChangedEvent::InternalDelegateType& listener) override;
    void OnVideoDisplayDimensionsChanged(const pipeline::video::Dimensions& dimensions) override;
    std::unique_ptr<disposable::IDisposable> RegisterNativeFrameNotificationHandler(
        const NativeFrameNotificationEvent::InternalDelegateType& listener) override;
    void OnNativeFrameNotification(const INativeFrameNotification& notification) override;
    std::unique_ptr<disposable::IDisposable> RegisterEndOfMediaStreamTrackHandler(
        const EndOfMediaStreamTrackEvent::InternalDelegateType& listener) override;
    void OnEndOfStreamReceivedForTrack(const std::shared_ptr<webrtc::IMediaStreamTrack>& track,
                                       const pipeline::control::ControlPayloadInfo& info) override;
    uint64_t GetNativeFrameListenerCount() const override;

private:
    const std::shared_ptr<NativeFrameNotificationEvent> nativeFrameNotificationEvent_;
    const std::shared_ptr<LastFrameCapturedOrRenderedReceivedEvent> lastFrameReceivedEvent_;
    const std::shared_ptr<LastFrameCapturedOrRenderedRequestedEvent> lastFrameRequestedEvent_;
    const std::shared_ptr<FirstPayloadReceivedEvent> firstPayloadReceivedEvent_;
    const std::shared_ptr<NoPayloadReceivedEvent> noPayloadReceivedEvent_;
    const std::shared_ptr<VideoDisplayDimensionsChangedEvent> videoDisplayDimensionsChangedEvent_;
    const std::shared_ptr<EndOfMediaStreamTrackEvent> endOfMediaStreamTrackEvent_;

    // Orders data-state changes against the registrations that replay them; recursive, so that a
    // listener may register from inside its call.
    std::recursive_mutex dataStateMutex_;
    std::optional<bool> payloadReceived_;
};

}  // namespace media
}  // namespace tavrin
