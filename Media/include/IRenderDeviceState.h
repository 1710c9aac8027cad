#pragma once

#include "Media/RenderDeviceFailureType.h"
#include "Media/RenderDevicePlaybackStatus.h"

#include "Common/Disposable/IDisposable.h"
#include "Common/Event/EventHandler.h"

#include <chrono>
#include <memory>
#include <string>

namespace tavrin {
namespace media {

// How a render device reports its failures, playback status and stream time. Events are raised
// synchronously on the raising thread; any thread may register or raise.
class IRenderDeviceState {
public:
    using FailureEventHandler = event::EventHandler<const RenderDeviceFailureType&, const std::string&>;
    using PlaybackStatusEventHandler = event::EventHandler<const RenderDevicePlaybackStatus&>;
    using StreamTimeEventHandler = event::EventHandler<const std::chrono::microseconds&>;

    virtual ~IRenderDeviceState() = default;

    virtual std::unique_ptr<disposable::IDisposable> RegisterFailureEventHandler(
        const FailureEventHandler::InternalDelegateType& listener) = 0;
    virtual std::unique_ptr<disposable::IDisposable> RegisterPlaybackStatusChangedEventHandler(
        const PlaybackStatusEventHandler::InternalDelegateType& listener) = 0;
    virtual std::unique_ptr<disposable::IDisposable> RegisterStreamTimeChangedEventHandler(
        const StreamTimeEventHandler::InternalDelegateType& listener) = 0;
    virtual void OnFailureEvent(const RenderDeviceFailureType& failureType, const std::string& message) = 0;
    virtual void OnPlaybackStatusChangedEvent(const RenderDevicePlaybackStatus& status) = 0;
    virtual void OnStreamTimeChangedEvent(const std::chrono::microseconds& streamTime) = 0;
};

}  // namespace media
}  // namespace tavrin
