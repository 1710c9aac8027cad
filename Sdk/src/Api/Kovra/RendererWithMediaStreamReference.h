#pragma once

#include "Sdk/Kovra/MediaStream.h"
#include "Sdk/Kovra/Renderer.h"

#include <memory>

namespace tavrin {
namespace sdk {
namespace api {
namespace kovra {

// The renderer the application holds: it keeps the media-stream object that made it (and so that object's peer
// connection or local media) alive, forwards every operation to the renderer it wraps, and presents itself, never
// the wrapped renderer, to the application's callbacks. Callbacks raised after it is gone are dropped.
class RendererWithMediaStreamReference : public tavrin::kovra::Renderer,
                                         public std::enable_shared_from_this<RendererWithMediaStreamReference> {
public:
    RendererWithMediaStreamReference(std::shared_ptr<tavrin::kovra::Renderer> renderer,
                                     std::shared_ptr<const tavrin::kovra::MediaStream> mediaStreamReference);

    void SetRenderSurfaceReadyCallback(const RenderSurfaceReadyCallback& callback) override;
    void SetDataQualityChangedCallback(const DataQualityChangedCallback& callback) override;
    void SetLastVideoFrameRenderedReceivedCallback(const LastVideoFrameRenderedReceivedCallback& callback) override;
    void SetVideoDisplayDimensionsChangedCallback(const VideoDisplayDimensionsChangedCallback& callback) override;
    void SetFrameReadyCallback(const std::shared_ptr<tavrin::kovra::MediaStreamTrack>& trackToReceiveFramesFrom,
                               const FrameReadyForProcessingCallback& callback) override;
    tavrin::kovra::RendererStartStatus Start() override;
    tavrin::kovra::RendererStartStatus Start(const void* renderSurface) override;
    tavrin::kovra::RendererStartStatus StartSuspended() override;
    tavrin::kovra::RendererStartStatus StartSuspended(const void* renderSurface) override;
    void Stop() override;
    void MuteAudio() override;
    void UnmuteAudio() override;
    bool IsAudioMuted() const override;
    void RequestLastVideoFrameRendered() override;
    tavrin::kovra::Dimensions GetVideoDisplayDimensions() const override;
    tavrin::kovra::RendererStatistics GetStats() const override;
    std::shared_ptr<tavrin::common::Observable<std::chrono::milliseconds>> GetObservablePlayoutDelay() const override;
    std::unique_ptr<tavrin::common::Disposable> OverridePlayoutDelay(
        const std::chrono::milliseconds& desiredPlayoutDelay) override;
    bool IsSeekable() const override;
    std::shared_ptr<tavrin::kovra::TimeShift> Seek(const TimePoint& timePoint) const override;
    std::shared_ptr<tavrin::kovra::TimeShift> Seek(const std::chrono::milliseconds& offset,
                                                   tavrin::kovra::SeekOrigin origin) const override;

private:
    // Destroyed in reverse: the media-stream reference goes before the renderer.
    const std::shared_ptr<tavrin::kovra::Renderer> renderer_;
    const std::shared_ptr<const tavrin::kovra::MediaStream> mediaStreamReference_;
};

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
