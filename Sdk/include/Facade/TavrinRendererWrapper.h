#pragma once

#include "Sdk/Facade/TavrinDataQualityReason.h"
#include "Sdk/Facade/TavrinDataQualityStatus.h"
#include "Sdk/Facade/TavrinDate.h"
#include "Sdk/Facade/TavrinDimensions.h"
#include "Sdk/Facade/TavrinRendererStartStatus.h"
#include "Sdk/Facade/TavrinRendererStatistics.h"
#include "Sdk/Facade/TavrinSeekOrigin.h"
#include "Sdk/Kovra/Renderer.h"
#include "Sdk/Media/NativeFrame.h"

#include <functional>
#include <memory>

namespace tavrin {
namespace facade {

class TavrinFrameNotificationWrapper;
class TavrinMediaStreamTrackWrapper;
class TavrinDisposableWrapper;
class TavrinObservableDurationWrapper;
class TavrinTimeShiftWrapper;

// Renders a media stream: a subscription's, or the preview of a local one.
class TavrinRendererWrapper {
public:
    // Each callback receives a new wrapper over the renderer first.
    using RenderSurfaceReadyCallback =
        std::function<void(const std::shared_ptr<TavrinRendererWrapper>& renderer, const void* layer)>;
    using DataQualityChangedCallback =
        std::function<void(const std::shared_ptr<TavrinRendererWrapper>& renderer, TavrinDataQualityStatus status,
                           TavrinDataQualityReason reason)>;
    // The last frame rendered, as the requestLastVideoFrameRendered that asked for it found it: the native frame
    // itself, unretained and valid for the duration of the call (retain nothing, copy what is kept).
    using LastVideoFrameRenderedReceivedCallback =
        std::function<void(const std::shared_ptr<TavrinRendererWrapper>& renderer, media::NativeFrame* frame)>;
    // The dimensions are valid for the duration of the call.
    using VideoDisplayDimensionsChangedCallback =
        std::function<void(const std::shared_ptr<TavrinRendererWrapper>& renderer, const TavrinDimensions* dimensions)>;

    // The same object for every frame of one registration.
    using FrameReadyCallback =
        std::function<void(const std::shared_ptr<TavrinFrameNotificationWrapper>& frameNotification)>;

    // Throws TavrinException for an empty pointer.
    explicit TavrinRendererWrapper(std::shared_ptr<tavrin::kovra::Renderer> renderer);

    // An empty function removes the earlier one of its kind.
    void setRenderSurfaceReadyCallback(const RenderSurfaceReadyCallback& callback);
    void setDataQualityChangedCallback(const DataQualityChangedCallback& callback);
    // Runs on the renderer's own thread.
    void setLastVideoFrameRenderedReceivedCallback(const LastVideoFrameRenderedReceivedCallback& callback);
    void setVideoDisplayDimensionsChangedCallback(const VideoDisplayDimensionsChangedCallback& callback);
    // An absent track throws the invalid-argument exception; an empty function removes the track's
    // registration. Runs on the thread that renders the track's frames, once per frame.
    void setFrameReadyCallback(const std::shared_ptr<TavrinMediaStreamTrackWrapper>& trackToReceiveFramesFrom,
                               const FrameReadyCallback& callback);
    // Without a layer the renderer makes its own surface and hands it to the render-surface callback.
    TavrinRendererStartStatus start();
    TavrinRendererStartStatus start(const void* layer);
    TavrinRendererStartStatus startSuspended();
    TavrinRendererStartStatus startSuspended(const void* layer);
    void stop();
    void muteAudio();
    void unmuteAudio();
    void requestLastVideoFrameRendered();
    std::shared_ptr<TavrinObservableDurationWrapper> getObservablePlayoutDelay() const;
    // Seconds, cut to whole milliseconds; the override lasts as long as the returned object.
    std::shared_ptr<TavrinDisposableWrapper> overridePlayoutDelay(TavrinTimeInterval seconds);
    // A new time shift; one that does nothing when the stream cannot seek.
    std::shared_ptr<TavrinTimeShiftWrapper> seek(const TavrinDate& date);
    std::shared_ptr<TavrinTimeShiftWrapper> seek(TavrinTimeInterval offset, TavrinSeekOrigin origin);
    bool isAudioMuted() const;
    TavrinDimensions videoDisplayDimensions() const;
    TavrinRendererStatistics stats() const;
    bool isSeekable() const;

private:
    const std::shared_ptr<tavrin::kovra::Renderer> wrappedRenderer_;
};

}  // namespace facade
}  // namespace tavrin
