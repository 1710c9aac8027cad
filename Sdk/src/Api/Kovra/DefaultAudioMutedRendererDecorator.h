#pragma once

#include "Sdk/Kovra/Renderer.h"

#include <functional>
#include <memory>
#include <mutex>

namespace tavrin {
namespace sdk {
namespace api {
namespace kovra {

// Keeps a renderer's audio muted after every successful start, so a local preview does not play the
// microphone back; the application may unmute it until the next start. Every other operation goes to the
// renderer inside unchanged. The application's callbacks receive this decorator, never the renderer
// inside, which holds the decorator only weakly: events after the decorator has gone reach nobody.
//
// Holds no lock while it calls the renderer inside or the application; callbacks come on the renderer's
// threads. Must be owned by a shared pointer (the callback setters throw std::bad_weak_ptr otherwise).
class DefaultAudioMutedRendererDecorator : public tavrin::kovra::Renderer,
                                           public std::enable_shared_from_this<DefaultAudioMutedRendererDecorator> {
public:
    explicit DefaultAudioMutedRendererDecorator(std::shared_ptr<tavrin::kovra::Renderer> renderer);
    DefaultAudioMutedRendererDecorator(const DefaultAudioMutedRendererDecorator&) = delete;
    DefaultAudioMutedRendererDecorator& operator=(const DefaultAudioMutedRendererDecorator&) = delete;

    // An empty callback silences that kind of event.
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
    template <typename... Args>
    using CallbackOf = std::function<void(const std::shared_ptr<tavrin::kovra::Renderer>&, Args...)>;

    tavrin::kovra::RendererStartStatus MuteAfterSuccessfulStart(tavrin::kovra::RendererStartStatus status);
    // Stores the application's callback of one kind and registers with the renderer inside a function that
    // hands its events to the stored callback, copied under the lock so that it runs without it.
    template <typename... Args>
    void Retarget(CallbackOf<Args...> DefaultAudioMutedRendererDecorator::*stored, const CallbackOf<Args...>& callback,
                  void (tavrin::kovra::Renderer::*setter)(const CallbackOf<Args...>&));

    const std::shared_ptr<tavrin::kovra::Renderer> renderer_;
    mutable std::mutex callbacksMutex_;
    RenderSurfaceReadyCallback renderSurfaceReadyCallback_;
    DataQualityChangedCallback dataQualityChangedCallback_;
    LastVideoFrameRenderedReceivedCallback lastVideoFrameRenderedReceivedCallback_;
    VideoDisplayDimensionsChangedCallback videoDisplayDimensionsChangedCallback_;
};

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
