#include "Media/DelegatingPayloadPipelineObserver.h"

#include "Common/Event/EventHandlerFactory.h"

#include <utility>

namespace tavrin {
namespace media {

namespace {

// A listener on the delegate that raises the same event on this observer's own handler.
template <typename Handler, typename... Args>
typename Handler::InternalDelegateType Forwarding(const std::shared_ptr<Handler>& handler) {
    const std::weak_ptr<Handler> weak = handler;
    return [weak](Args... args) {
        const auto alive = weak.lock();
        if (alive) {
            alive->Trigger(args...);
        }
        return static_cast<bool>(alive);
    };
}

// Keeps the new registration before the old one goes, so no event of the switch is lost.
void Replace(std::unique_ptr<disposable::IDisposable>* slot, std::unique_ptr<disposable::IDisposable> registration) {
    std::unique_ptr<disposable::IDisposable> previous = std::move(*slot);
    *slot = std::move(registration);
    previous.reset();
}

}  // namespace

std::shared_ptr<DelegatingPayloadPipelineObserver>
DelegatingPayloadPipelineObserver::CreateDelegatingPayloadPipelineObserver(
    const std::shared_ptr<IPayloadPipelineObserver>& initialDelegate,
    const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory) {
    auto observer = std::make_shared<DelegatingPayloadPipelineObserver>(eventHandlerFactory);
    observer->OnNewDelegate(initialDelegate);
    return observer;
}

DelegatingPayloadPipelineObserver::DelegatingPayloadPipelineObserver(
    const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory)
    : nativeFrameNotificationEvent_(eventHandlerFactory->CreateEventHandler<NativeFrameNotificationEvent>()),
      lastFrameCapturedOrRenderedReceivedEvent_(
          eventHandlerFactory->CreateEventHandler<LastFrameCapturedOrRenderedReceivedEvent>()),
      lastFrameCapturedOrRenderedRequestedEvent_(
          eventHandlerFactory->CreateEventHandler<LastFrameCapturedOrRenderedRequestedEvent>()),
      firstPayloadReceivedEvent_(eventHandlerFactory->CreateEventHandler<FirstPayloadReceivedEvent>()),
      noPayloadReceivedEvent_(eventHandlerFactory->CreateEventHandler<NoPayloadReceivedEvent>()),
      videoDisplayDimensionsChangedEvent_(
          eventHandlerFactory->CreateEventHandler<VideoDisplayDimensionsChangedEvent>()),
      endOfMediaStreamTrackEvent_(eventHandlerFactory->CreateEventHandler<EndOfMediaStreamTrackEvent>()) {}

DelegatingPayloadPipelineObserver::~DelegatingPayloadPipelineObserver() {
    lastFrameCapturedOrRenderedRequestedRegistration_.reset();
    lastFrameCapturedOrRenderedReceivedRegistration_.reset();
    firstPayloadReceivedRegistration_.reset();
    noPayloadReceivedRegistration_.reset();
    videoDisplayDimensionsChangedRegistration_.reset();
    nativeFrameNotificationRegistration_.reset();
    endOfMediaStreamTrackRegistration_.reset();
}

std::shared_ptr<IPayloadPipelineObserver> DelegatingPayloadPipelineObserver::OnNewDelegate(
    const std::shared_ptr<IPayloadPipelineObserver>& delegate) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (delegate == delegate_) {
        return delegate;
    }
    std::shared_ptr<IPayloadPipelineObserver> previous = std::move(delegate_);
    delegate_ = delegate;
    firstPayloadReceivedFromDelegate_.store(false, std::memory_order_release);
    Replace(&endOfMediaStreamTrackRegistration_,
            delegate->RegisterEndOfMediaStreamTrackHandler(
                Forwarding<EndOfMediaStreamTrackEvent, const std::shared_ptr<webrtc::IMediaStreamTrack>&,
                           const pipeline::control::ControlPayloadInfo&>(endOfMediaStreamTrackEvent_)));
    Replace(
        &nativeFrameNotificationRegistration_,
        delegate->RegisterNativeFrameNotificationHandler(
            Forwarding<NativeFrameNotificationEvent, const INativeFrameNotification&>(nativeFrameNotificationEvent_)));
    Replace(&videoDisplayDimensionsChangedRegistration_,
            delegate->RegisterVideoDisplayDimensionsChangedHandler(
                Forwarding<VideoDisplayDimensionsChangedEvent, const pipeline::video::Dimensions&>(
                    videoDisplayDimensionsChangedEvent_)));
    Replace(&noPayloadReceivedRegistration_,
            delegate->RegisterNoPayloadReceivedHandler(Forwarding<NoPayloadReceivedEvent>(noPayloadReceivedEvent_)));
    const std::weak_ptr<DelegatingPayloadPipelineObserver> self = shared_from_this();
    Replace(&firstPayloadReceivedRegistration_, delegate->RegisterFirstPayloadReceivedHandler([self] {
        const auto alive = self.lock();
        if (alive) {
            alive->OnFirstPayloadReceivedFromDelegate();
        }
        return static_cast<bool>(alive);
    }));
    Replace(&lastFrameCapturedOrRenderedReceivedRegistration_,
            delegate->RegisterLastFrameCapturedOrRenderedReceivedHandler(
                Forwarding<LastFrameCapturedOrRenderedReceivedEvent, const std::shared_ptr<const pipeline::Payload>&>(
                    lastFrameCapturedOrRenderedReceivedEvent_)));
    Replace(&lastFrameCapturedOrRenderedRequestedRegistration_,
            delegate->RegisterLastFrameCapturedOrRenderedRequestedHandler(
                Forwarding<LastFrameCapturedOrRenderedRequestedEvent>(lastFrameCapturedOrRenderedRequestedEvent_)));
    return previous;
}

void DelegatingPayloadPipelineObserver::OnFirstPayloadReceivedFromDelegate() {
    firstPayloadReceivedFromDelegate_.store(true, std::memory_order_release);
    firstPayloadReceivedEvent_->Trigger();
}

std::shared_ptr<IPayloadPipelineObserver> DelegatingPayloadPipelineObserver::Delegate() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return delegate_;
}

void DelegatingPayloadPipelineObserver::RequestLastFrameCapturedOrRendered() {
    Delegate()->RequestLastFrameCapturedOrRendered();
}

std::unique_ptr<disposable::IDisposable>
DelegatingPayloadPipelineObserver::RegisterLastFrameCapturedOrRenderedRequestedHandler(
    const LastFrameCapturedOrRenderedRequestedEvent::InternalDelegateType& listener) {
    return lastFrameCapturedOrRenderedRequestedEvent_->AddListener(listener, "");
}

void DelegatingPayloadPipelineObserver::OnLastFrameCapturedOrRendered(
    const std::shared_ptr<const pipeline::Payload>& payload) {
    Delegate()->OnLastFrameCapturedOrRendered(payload);
}

std::unique_ptr<disposable::IDisposable>
DelegatingPayloadPipelineObserver::RegisterLastFrameCapturedOrRenderedReceivedHandler(
    const LastFrameCapturedOrRenderedReceivedEvent::InternalDelegateType& listener) {
    return lastFrameCapturedOrRenderedReceivedEvent_->AddListener(listener, "");
}

std::unique_ptr<disposable::IDisposable> DelegatingPayloadPipelineObserver::RegisterFirstPayloadReceivedHandler(
    const FirstPayloadReceivedEvent::InternalDelegateType& listener) {
    return firstPayloadReceivedEvent_->AddListener(listener, "");
}

void DelegatingPayloadPipelineObserver::OnFirstPayloadReceived() {
    Delegate()->OnFirstPayloadReceived();
}

std::unique_ptr<disposable::IDisposable> DelegatingPayloadPipelineObserver::RegisterNoPayloadReceivedHandler(
    const NoPayloadReceivedEvent::InternalDelegateType& listener) {
    return noPayloadReceivedEvent_->AddListener(listener, "");
}

void DelegatingPayloadPipelineObserver::OnNoPayloadReceived() {
    Delegate()->OnNoPayloadReceived();
}

std::unique_ptr<disposable::IDisposable>
DelegatingPayloadPipelineObserver::RegisterVideoDisplayDimensionsChangedHandler(
    const VideoDisplayDimensionsChangedEvent::InternalDelegateType& listener) {
    return videoDisplayDimensionsChangedEvent_->AddListener(listener, "");
}

void DelegatingPayloadPipelineObserver::OnVideoDisplayDimensionsChanged(const pipeline::video::Dimensions& dimensions) {
    Delegate()->OnVideoDisplayDimensionsChanged(dimensions);
}

std::unique_ptr<disposable::IDisposable> DelegatingPayloadPipelineObserver::RegisterNativeFrameNotificationHandler(
    const NativeFrameNotificationEvent::InternalDelegateType& listener) {
    return nativeFrameNotificationEvent_->AddListener(listener, "");
}

void DelegatingPayloadPipelineObserver::OnNativeFrameNotification(const INativeFrameNotification& notification) {
    Delegate()->OnNativeFrameNotification(notification);
}

std::unique_ptr<disposable::IDisposable> DelegatingPayloadPipelineObserver::RegisterEndOfMediaStreamTrackHandler(
    const EndOfMediaStreamTrackEvent::InternalDelegateType& listener) {
    return endOfMediaStreamTrackEvent_->AddListener(listener, "");
}

void DelegatingPayloadPipelineObserver::OnEndOfStreamReceivedForTrack(
    const std::shared_ptr<webrtc::IMediaStreamTrack>& track, const pipeline::control::ControlPayloadInfo& info) {
    Delegate()->OnEndOfStreamReceivedForTrack(track, info);
}

uint64_t DelegatingPayloadPipelineObserver::GetNativeFrameListenerCount() const {
    return Delegate()->GetNativeFrameListenerCount();
}

}  // namespace media
}  // namespace tavrin
