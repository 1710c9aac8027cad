#include "Media/PayloadPipelineObserver.h"

#include "Common/Event/EventHandlerFactory.h"
#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"

#include <exception>

namespace tavrin {
namespace media {

namespace {

// Runs a trigger on a pipeline thread: a listener's failure is logged, not thrown at the raiser.
template <typename Trigger>
void TriggerForPipeline(const char* event, Trigger&& trigger) {
    try {
        trigger();
    } catch (const std::exception& failure) {
        static const auto logger = std::make_shared<logging::Logger>("PayloadPipelineObserver", boost::none, false);
        TAVRIN_LOG(logger, Warn) << "A listener of [" << event << "] failed: " << failure.what();
    }
}

}  // namespace

PayloadPipelineObserver::PayloadPipelineObserver(const std::shared_ptr<event::EventHandlerFactory>& eventHandlerFactory)
    : nativeFrameNotificationEvent_(eventHandlerFactory->CreateEventHandler<NativeFrameNotificationEvent>()),
      lastFrameReceivedEvent_(eventHandlerFactory->CreateEventHandler<LastFrameCapturedOrRenderedReceivedEvent>()),
      lastFrameRequestedEvent_(eventHandlerFactory->CreateEventHandler<LastFrameCapturedOrRenderedRequestedEvent>()),
      firstPayloadReceivedEvent_(eventHandlerFactory->CreateEventHandler<FirstPayloadReceivedEvent>()),
      noPayloadReceivedEvent_(eventHandlerFactory->CreateEventHandler<NoPayloadReceivedEvent>()),
      videoDisplayDimensionsChangedEvent_(
          eventHandlerFactory->CreateEventHandler<VideoDisplayDimensionsChangedEvent>()),
      endOfMediaStreamTrackEvent_(eventHandlerFactory->CreateEventHandler<EndOfMediaStreamTrackEvent>()) {}

void PayloadPipelineObserver::RequestLastFrameCapturedOrRendered() {
    lastFrameRequestedEvent_->Trigger();
}

std::unique_ptr<disposable::IDisposable> PayloadPipelineObserver::RegisterLastFrameCapturedOrRenderedRequestedHandler(
    const LastFrameCapturedOrRenderedRequestedEvent::InternalDelegateType& listener) {
    return lastFrameRequestedEvent_->AddListener(listener, "");
}

void PayloadPipelineObserver::OnLastFrameCapturedOrRendered(const std::shared_ptr<const pipeline::Payload>& payload) {
    TriggerForPipeline(__func__, [&] { lastFrameReceivedEvent_->Trigger(payload); });
}

std::unique_ptr<disposable::IDisposable> PayloadPipelineObserver::RegisterLastFrameCapturedOrRenderedReceivedHandler(
    const LastFrameCapturedOrRenderedReceivedEvent::InternalDelegateType& listener) {
    return lastFrameReceivedEvent_->AddListener(listener, "");
}

std::unique_ptr<disposable::IDisposable> PayloadPipelineObserver::RegisterFirstPayloadReceivedHandler(
    const FirstPayloadReceivedEvent::InternalDelegateType& listener) {
    std::lock_guard<std::recursive_mutex> lock(dataStateMutex_);
    if (payloadReceived_ == true) {
        listener();
    }
    return firstPayloadReceivedEvent_->AddListener(listener, "");
}

void PayloadPipelineObserver::OnFirstPayloadReceived() {
    std::lock_guard<std::recursive_mutex> lock(dataStateMutex_);
    payloadReceived_ = true;
    TriggerForPipeline(__func__, [this] { firstPayloadReceivedEvent_->Trigger(); });
}

std::unique_ptr<disposable::IDisposable> PayloadPipelineObserver::RegisterNoPayloadReceivedHandler(
    const NoPayloadReceivedEvent::InternalDelegateType& listener) {
    std::lock_guard<std::recursive_mutex> lock(dataStateMutex_);
    if (payloadReceived_ == false) {
        listener();
    }
    return noPayloadReceivedEvent_->AddListener(listener, "");
}

void PayloadPipelineObserver::OnNoPayloadReceived() {
    std::lock_guard<std::recursive_mutex> lock(dataStateMutex_);
    payloadReceived_ = false;
    TriggerForPipeline(__func__, [this] { noPayloadReceivedEvent_->Trigger(); });
}

std::unique_ptr<disposable::IDisposable> PayloadPipelineObserver::RegisterVideoDisplayDimensionsChangedHandler(
    const VideoDisplayDimensionsChangedEvent::InternalDelegateType& listener) {
    return videoDisplayDimensionsChangedEvent_->AddListener(listener, "");
}

void PayloadPipelineObserver::OnVideoDisplayDimensionsChanged(const pipeline::video::Dimensions& dimensions) {
    TriggerForPipeline(__func__, [&] { videoDisplayDimensionsChangedEvent_->Trigger(dimensions); });
}

std::unique_ptr<disposable::IDisposable> PayloadPipelineObserver::RegisterNativeFrameNotificationHandler(
    const NativeFrameNotificationEvent::InternalDelegateType& listener) {
    return nativeFrameNotificationEvent_->AddListener(listener, "");
}

void PayloadPipelineObserver::OnNativeFrameNotification(const INativeFrameNotification& notification) {
    nativeFrameNotificationEvent_->Trigger(notification);
}

std::unique_ptr<disposable::IDisposable> PayloadPipelineObserver::RegisterEndOfMediaStreamTrackHandler(
    const EndOfMediaStreamTrackEvent::InternalDelegateType& listener) {
    return endOfMediaStreamTrackEvent_->AddListener(listener, "");
}

void PayloadPipelineObserver::OnEndOfStreamReceivedForTrack(const std::shared_ptr<webrtc::IMediaStreamTrack>& track,
                                                            const pipeline::control::ControlPayloadInfo& info) {
    TriggerForPipeline(__func__, [&] { endOfMediaStreamTrackEvent_->Trigger(track, info); });
}

uint64_t PayloadPipelineObserver::GetNativeFrameListenerCount() const {
    return nativeFrameNotificationEvent_->GetListenerCount();
}

}  // namespace media
}  // namespace tavrin
