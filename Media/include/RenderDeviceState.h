#pragma once

#include "Media/IRenderDeviceState.h"

#include <memory>

namespace tavrin {
namespace event {
class EventHandlerFactory;
}  // namespace event
namespace media {

// The state of every working render device: three event handlers and nothing else. Shared between
// the device that raises the events and the parties that listen.
class RenderDeviceState final : public IRenderDeviceState {
public:
    explicit RenderDeviceState(const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory);

    std::unique_ptr<disposable::IDisposable> RegisterFailureEventHandler(
        const FailureEventHandler::InternalDelegateType& listener) override;
    std::unique_ptr<disposable::IDisposable> RegisterPlaybackStatusChangedEventHandler(
        const PlaybackStatusEventHandler::InternalDelegateType& listener) override;
    std::unique_ptr<disposable::IDisposable> RegisterStreamTimeChangedEventHandler(
        const StreamTimeEventHandler::InternalDelegateType& listener) override;
    void OnFailureEvent(const RenderDeviceFailureType& failureType, const std::string& message) override;
    void OnPlaybackStatusChangedEvent(const RenderDevicePlaybackStatus& status) override;
    void OnStreamTimeChangedEvent(const std::chrono::microseconds& streamTime) override;

private:
    const std::shared_ptr<FailureEventHandler> failureEventHandler_;
    const std::shared_ptr<PlaybackStatusEventHandler> playbackStatusEventHandler_;
    const std::shared_ptr<StreamTimeEventHandler> streamTimeEventHandler_;
};

}  // namespace media
}  // namespace tavrin
