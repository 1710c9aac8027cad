#pragma once

#include "Sdk/Kovra/SeekOrigin.h"

#include "Common/Observable/IObservable.h"

#include <boost/optional.hpp>

#include <chrono>
#include <exception>
#include <memory>
#include <vector>

namespace tavrin {
namespace kovra {
class TimeShift;
}  // namespace kovra
namespace pipeline {
class Switcher;
}  // namespace pipeline
namespace media {
class IPayloadPipelineObserver;
class IRenderDevice;
namespace video {
class IVideoRenderDevice;
}  // namespace video
}  // namespace media

namespace sdk {
namespace api {
namespace kovra {

// Replays the recording of a stream that can be replayed, into the renderer's devices. Its audio and video
// switchers stand in front of those devices: while a replay plays, the live stream's payloads are dropped.
class TimeShiftManager {
public:
    using TimePoint = std::chrono::time_point<std::chrono::system_clock, std::chrono::microseconds>;
    using Observers = std::vector<std::shared_ptr<media::IPayloadPipelineObserver>>;
    using MutedObservable = observable::IObservable<bool, std::exception>;

    virtual ~TimeShiftManager() = default;

    // A new time shift from that wall-clock time, rendered through the observers, following the mute state.
    virtual std::shared_ptr<tavrin::kovra::TimeShift> CreateNewTimeShiftAt(
        const TimePoint& time, const Observers& videoObservers, const Observers& audioObservers,
        const std::shared_ptr<MutedObservable>& audioMuted) = 0;
    virtual std::shared_ptr<tavrin::kovra::TimeShift> CreateNewTimeShiftAtOffset(
        const std::chrono::milliseconds& offset, tavrin::kovra::SeekOrigin origin, const Observers& videoObservers,
        const Observers& audioObservers, const std::shared_ptr<MutedObservable>& audioMuted) = 0;
    // The devices into which replays render; an absent device gets no replayed media.
    virtual void SetRenderers(
        const boost::optional<std::shared_ptr<media::IRenderDevice>>& audioRenderDevice,
        const boost::optional<std::shared_ptr<media::video::IVideoRenderDevice>>& videoRenderDevice) = 0;
    virtual void StopAll() = 0;
    virtual const std::shared_ptr<pipeline::Switcher>& GetAudioSwitcher() const = 0;
    virtual const std::shared_ptr<pipeline::Switcher>& GetVideoSwitcher() const = 0;
};

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
