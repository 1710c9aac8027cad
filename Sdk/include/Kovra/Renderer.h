#pragma once

#include "Sdk/Common/Disposable.h"
#include "Sdk/Common/Observable.h"
#include "Sdk/Kovra/DataQualityReason.h"
#include "Sdk/Kovra/DataQualityStatus.h"
#include "Sdk/Kovra/Dimensions.h"
#include "Sdk/Kovra/FrameNotification.h"
#include "Sdk/Kovra/RendererStartStatus.h"
#include "Sdk/Kovra/RendererStatistics.h"
#include "Sdk/Kovra/SeekOrigin.h"

#include <chrono>
#include <functional>
#include <memory>

namespace tavrin {
namespace kovra {

class MediaStreamTrack;
class TimeShift;

// Renders a media stream (MediaStream::CreateRenderer). Every callback receives the renderer first. Set the
// callbacks before Start: Start without a render surface draws into one the video device makes, and
// answers BadRequest unless SetRenderSurfaceReadyCallback was set (RendererOptions::useNullVideoDevice
// needs neither). The frames reach the frame-ready callback as they are decoded, before display.
class Renderer {
public:
    using RenderSurfaceReadyCallback =
        std::function<void(const std::shared_ptr<Renderer>& renderer, const void* renderSurface)>;
    using DataQualityChangedCallback = std::function<void(
        const std::shared_ptr<Renderer>& renderer, const DataQualityStatus& status, const DataQualityReason& reason)>;
    using LastVideoFrameRenderedReceivedCallback =
        std::function<void(const std::shared_ptr<Renderer>& renderer, void* nativeVideoFrame)>;
    using VideoDisplayDimensionsChangedCallback =
        std::function<void(const std::shared_ptr<Renderer>& renderer, const Dimensions& dimensions)>;
    using FrameReadyForProcessingCallback = std::function<void(const FrameNotification& frameNotification)>;
    using TimePoint = std::chrono::time_point<std::chrono::system_clock, std::chrono::microseconds>;

    virtual ~Renderer() = default;

    virtual void SetRenderSurfaceReadyCallback(const RenderSurfaceReadyCallback& callback) = 0;
    virtual void SetDataQualityChangedCallback(const DataQualityChangedCallback& callback) = 0;
    virtual void SetLastVideoFrameRenderedReceivedCallback(const LastVideoFrameRenderedReceivedCallback& callback) = 0;
    virtual void SetVideoDisplayDimensionsChangedCallback(const VideoDisplayDimensionsChangedCallback& callback) = 0;
    virtual void SetFrameReadyCallback(const std::shared_ptr<MediaStreamTrack>& trackToReceiveFramesFrom,
                                       const FrameReadyForProcessingCallback& callback) = 0;
    // Ok once rendering; BadRequest without a surface and without a render-surface callback; Conflict when
    // already started; Failed when the stream has no track to render.
    virtual RendererStartStatus Start() = 0;
    virtual RendererStartStatus Start(const void* renderSurface) = 0;
    virtual RendererStartStatus StartSuspended() = 0;
    virtual RendererStartStatus StartSuspended(const void* renderSurface) = 0;
    virtual void Stop() = 0;
    virtual void MuteAudio() = 0;
    virtual void UnmuteAudio() = 0;
    virtual bool IsAudioMuted() const = 0;
    virtual void RequestLastVideoFrameRendered() = 0;
    virtual Dimensions GetVideoDisplayDimensions() const = 0;
    virtual RendererStatistics GetStats() const = 0;
    virtual std::shared_ptr<common::Observable<std::chrono::milliseconds>> GetObservablePlayoutDelay() const = 0;
    // The override lasts as long as the returned handle.
    virtual std::unique_ptr<common::Disposable> OverridePlayoutDelay(
        const std::chrono::milliseconds& desiredPlayoutDelay) = 0;
    virtual bool IsSeekable() const = 0;
    virtual std::shared_ptr<TimeShift> Seek(const TimePoint& timePoint) const = 0;
    virtual std::shared_ptr<TimeShift> Seek(const std::chrono::milliseconds& offset, SeekOrigin origin) const = 0;
};

}  // namespace kovra
}  // namespace tavrin
