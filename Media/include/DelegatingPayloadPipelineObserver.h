/*
 * Keeps its own event objects, which hold the listeners registered here, apart from its
 * registrations with the current delegate. A call made on this observer goes to the delegate; an
 * event the delegate raises comes back through the matching registration and reaches the listeners
 * here. An exchange therefore concerns delegate_ and the registrations, not the events. Creation
 * goes through the static function, which is given the first delegate, since the constructor takes
 * none.
 */
#pragma once

#include "Media/IPayloadPipelineObserver.h"

#include <atomic>
#include <memory>
#include <mutex>

namespace tavrin {
namespace event {
class EventHandlerFactory;
}  // namespace event
namespace media {

// Forwards every call to a replaceable delegate and raises the delegate's events to its own
// listeners, which stay registered while the delegate is exchanged underneath. Any thread.
class DelegatingPayloadPipelineObserver final : public IPayloadPipelineObserver,
                                                public std::enable_shared_from_this<DelegatingPayloadPipelineObserver> {
public:
    // shared_from_this() works only once a shared_ptr owns the object, so any step that needs it
    // has to come after the constructor has finished.
    static std::shared_ptr<DelegatingPayloadPipelineObserver> CreateDelegatingPayloadPipelineObserver(
        const std::shared_ptr<IPayloadPipelineObserver>& initialDelegate,
        const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory);

    // Use CreateDelegatingPayloadPipelineObserver.
    explicit DelegatingPayloadPipelineObserver(
        const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory);
    ~DelegatingPayloadPipelineObserver() override;

    // The delegate attached before, or the new one when it already was attached.
    std::shared_ptr<IPayloadPipelineObserver> OnNewDelegate(const std::shared_ptr<IPayloadPipelineObserver>& delegate);

    // The request goes to the delegate, and listeners here hear of it only when the delegate
    // raises its own requested event. The answering frame travels separately, through
    // OnLastFrameCapturedOrRendered and the received event.
    void RequestLastFrameCapturedOrRendered() override;
    // The caller owns the returned handle, here and in the other Register methods; ignoring the
    // result destroys the handle at once.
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
    // Listeners added here do not raise GetNativeFrameListenerCount(), which asks the delegate.
    // With three listeners here and none registered directly with the delegate, the count is 1,
    // for the forwarding listener.
    std::unique_ptr<disposable::IDisposable> RegisterNativeFrameNotificationHandler(
        const NativeFrameNotificationEvent::InternalDelegateType& listener) override;
    void OnNativeFrameNotification(const INativeFrameNotification& notification) override;
    std::unique_ptr<disposable::IDisposable> RegisterEndOfMediaStreamTrackHandler(
        const EndOfMediaStreamTrackEvent::InternalDelegateType& listener) override;
    void OnEndOfStreamReceivedForTrack(const std::shared_ptr<webrtc::IMediaStreamTrack>& track,
                                       const pipeline::control::ControlPayloadInfo& info) override;
    // The delegate's count, its forwarding listener to this observer included.
    uint64_t GetNativeFrameListenerCount() const override;

private:
    // Returns a copy of the shared_ptr rather than a reference, so the delegate stays alive for
    // the caller's use even if OnNewDelegate replaces it meanwhile.
    std::shared_ptr<IPayloadPipelineObserver> Delegate() const;
    void OnFirstPayloadReceivedFromDelegate();

    // The seven event pointers are const and so must be set in the constructor's initializer list;
    // the same event objects then serve every delegate.
    const std::shared_ptr<NativeFrameNotificationEvent> nativeFrameNotificationEvent_;
    const std::shared_ptr<LastFrameCapturedOrRenderedReceivedEvent> lastFrameCapturedOrRenderedReceivedEvent_;
    const std::shared_ptr<LastFrameCapturedOrRenderedRequestedEvent> lastFrameCapturedOrRenderedRequestedEvent_;
    const std::shared_ptr<FirstPayloadReceivedEvent> firstPayloadReceivedEvent_;
    const std::shared_ptr<NoPayloadReceivedEvent> noPayloadReceivedEvent_;
    const std::shared_ptr<VideoDisplayDimensionsChangedEvent> videoDisplayDimensionsChangedEvent_;
    const std::shared_ptr<EndOfMediaStreamTrackEvent> endOfMediaStreamTrackEvent_;
    // Mutable so that const methods such as Delegate() can lock it.
    mutable std::mutex mutex_;
    // Declared after the events and before the registrations, and that order matters on
    // destruction, which runs backwards: the registrations go first, while the delegate is still
    // held, then the delegate, and the events last.
    std::shared_ptr<IPayloadPipelineObserver> delegate_;
    // The registrations with the delegate, in the order they are made.
    std::unique_ptr<disposable::IDisposable> endOfMediaStreamTrackRegistration_;
    std::unique_ptr<disposable::IDisposable> nativeFrameNotificationRegistration_;
    std::unique_ptr<disposable::IDisposable> videoDisplayDimensionsChangedRegistration_;
    std::unique_ptr<disposable::IDisposable> noPayloadReceivedRegistration_;
    std::unique_ptr<disposable::IDisposable> firstPayloadReceivedRegistration_;
    std::unique_ptr<disposable::IDisposable> lastFrameCapturedOrRenderedReceivedRegistration_;
    std::unique_ptr<disposable::IDisposable> lastFrameCapturedOrRenderedRequestedRegistration_;
    // Atomic, so it can be read and set without holding mutex_.
    std::atomic<bool> firstPayloadReceivedFromDelegate_{false};
};

}  // namespace media
}  // namespace tavrin
