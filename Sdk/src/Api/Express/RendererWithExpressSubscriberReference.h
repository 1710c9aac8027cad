#pragma once

#include "Sdk/Express/ExpressSubscriber.h"
#include "Sdk/Kovra/Renderer.h"

#include <memory>

namespace tavrin {
namespace sdk {
namespace api {
namespace express {

// The renderer handed out with a subscription: holds the subscriber, so the subscription lives as long as
// the application holds its renderer, and hands itself, not the inner renderer, to the callbacks.
class RendererWithExpressSubscriberReference final
    : public tavrin::kovra::Renderer,
      public std::enable_shared_from_this<RendererWithExpressSubscriberReference> {
public:
    RendererWithExpressSubscriberReference(std::shared_ptr<tavrin::kovra::Renderer> renderer,
                                           std::shared_ptr<tavrin::express::ExpressSubscriber> subscriber);
    ~RendererWithExpressSubscriberReference() override;

    // The four setters throw bad_weak_ptr unless this object is owned by a shared pointer.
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
    // The callback with this object in place of the inner renderer; dropped once this object is gone.
    template <typename... Args>
    std::function<void(const std::shared_ptr<tavrin::kovra::Renderer>&, Args...)> Wrap(
        const std::function<void(const std::shared_ptr<tavrin::kovra::Renderer>&, Args...)>& callback);

    std::shared_ptr<tavrin::kovra::Renderer> renderer_;
    std::shared_ptr<tavrin::express::ExpressSubscriber> subscriber_;
};

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
