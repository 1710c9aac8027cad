#pragma once

#include "Common/Logging/Logger.h"
#include "Common/System/IPrintable.h"
#include "Sdk/Api/ITransparentDecorator.h"
#include "Sdk/Kovra/Renderer.h"

#include <memory>
#include <ostream>

namespace tavrin {
namespace sdk {
namespace api {
namespace kovra {

// Writes a record before and after every call of the renderer it wraps, and wraps the four notification callbacks
// so that their invocations are logged too, with the renderer handed to the application in a new decorator. The
// frame-ready callback is passed on as it is given: frames write no records.
class LoggingRenderer : public tavrin::kovra::Renderer,
                        public system::IPrintable,
                        public ITransparentDecorator<tavrin::kovra::Renderer> {
public:
    LoggingRenderer(const std::shared_ptr<tavrin::kovra::Renderer>& inner,
                    const std::shared_ptr<logging::Logger>& logger);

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

    void Print(std::ostream* stream) const override;
    std::shared_ptr<tavrin::kovra::Renderer> GetInner() const override { return inner_; }

private:
    std::shared_ptr<tavrin::kovra::Renderer> inner_;
    std::shared_ptr<logging::Logger> logger_;
};

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin

namespace std {

// Prints the innermost renderer beneath any number of logging layers, querying only that one.
std::ostream& operator<<(std::ostream& stream, const std::shared_ptr<tavrin::kovra::Renderer>& renderer);

}  // namespace std
