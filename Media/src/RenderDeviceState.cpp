/*
 * Passes render device failures, playback status changes and stream time changes from the code
 * that reports them to registered listeners. Each kind of event has its own handler, so a listener
 * receives only the kind it registered for. The class stores no last value itself, only the three
 * handlers.
 */
#include "Media/RenderDeviceState.h"

#include "Common/Event/EventHandlerFactory.h"

namespace tavrin {
namespace media {

// The factory is used only during construction to create the three handlers, and no reference to
// it is kept here.
RenderDeviceState::RenderDeviceState(const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory)
    : failureEventHandler_(eventHandlerFactory->CreateEventHandler<FailureEventHandler>()),
      playbackStatusEventHandler_(eventHandlerFactory->CreateEventHandler<PlaybackStatusEventHandler>()),
      streamTimeEventHandler_(eventHandlerFactory->CreateEventHandler<StreamTimeEventHandler>()) {}

// The caller owns the returned disposable, which represents this one registration, and should keep
// it as long as the listener is wanted.
std::unique_ptr<disposable::IDisposable> RenderDeviceState::RegisterFailureEventHandler(
    const FailureEventHandler::InternalDelegateType& listener) {
    return failureEventHandler_->AddListener(listener, "");
}

std::unique_ptr<disposable::IDisposable> RenderDeviceState::RegisterPlaybackStatusChangedEventHandler(
    const PlaybackStatusEventHandler::InternalDelegateType& listener) {
    return playbackStatusEventHandler_->AddListener(listener, "");
}

std::unique_ptr<disposable::IDisposable> RenderDeviceState::RegisterStreamTimeChangedEventHandler(
    const StreamTimeEventHandler::InternalDelegateType& listener) {
    return streamTimeEventHandler_->AddListener(listener, "");
}

// Forwards the type and message unchanged; a permanent failure is treated no differently from a
// transient one here.
void RenderDeviceState::OnFailureEvent(const RenderDeviceFailureType& failureType, const std::string& message) {
    failureEventHandler_->Trigger(failureType, message);
}

void RenderDeviceState::OnPlaybackStatusChangedEvent(const RenderDevicePlaybackStatus& status) {
    playbackStatusEventHandler_->Trigger(status);
}

void RenderDeviceState::OnStreamTimeChangedEvent(const std::chrono::microseconds& streamTime) {
    streamTimeEventHandler_->Trigger(streamTime);
}

}  // namespace media
}  // namespace tavrin
