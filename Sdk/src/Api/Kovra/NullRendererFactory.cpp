/*
 * Lets callers go on using the renderer interface when there is nothing to render: each Create
 * builds a new renderer that answers with fixed, neutral values. The factory passes its three
 * dependencies on to that renderer. The logger receives the warnings, while the other two serve
 * only to construct the null time shifts that Seek returns. A renderer has no state that changes,
 * so its answers do not depend on which calls came before or in what order.
 */
#include "Api/Kovra/NullRendererFactory.h"

#include "Api/Kovra/NullTimeShift.h"

#include "Common/Disposable/NullDisposable.h"
#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Sdk/Api/Common/CommonToSdkDisposableAdapter.h"
#include "Sdk/Api/Common/NullObservableProperty.h"
#include "Sdk/Kovra/Renderer.h"

#include <utility>

namespace tavrin {
namespace sdk {
namespace api {
namespace kovra {
namespace {

using tavrin::kovra::RendererStartStatus;

// Sits in an unnamed namespace, so other code reaches it only through the Renderer interface that
// the factory returns.
class NullRenderer : public tavrin::kovra::Renderer {
public:
    NullRenderer(std::shared_ptr<const api::common::ObservablePropertyFactory> observablePropertyFactory,
                 std::shared_ptr<const disposable::DisposableFactory> disposableFactory,
                 std::shared_ptr<logging::Logger> logger)
        : observablePropertyFactory_(std::move(observablePropertyFactory)),
          disposableFactory_(std::move(disposableFactory)),
          logger_(std::move(logger)) {}

    // As in the other callback setters here, the callback is dropped, not stored: it will not be
    // invoked, and nothing it captured is kept alive.
    void SetRenderSurfaceReadyCallback(const RenderSurfaceReadyCallback&) override {
        Warn("SetRenderSurfaceReadyCallback called on null renderer");
    }
    void SetDataQualityChangedCallback(const DataQualityChangedCallback&) override {
        Warn("SetDataQualityChangedCallback called on null renderer");
    }
    void SetLastVideoFrameRenderedReceivedCallback(const LastVideoFrameRenderedReceivedCallback&) override {
        Warn("SetLastVideoFrameRenderedReceivedCallback called on null renderer");
    }
    void SetVideoDisplayDimensionsChangedCallback(const VideoDisplayDimensionsChangedCallback&) override {
        Warn("SetVideoDisplayDimensionsChangedCallback called on null renderer");
    }
    // The track is not examined either, so a null one gives the same warning as a valid one.
    void SetFrameReadyCallback(const std::shared_ptr<tavrin::kovra::MediaStreamTrack>&,
                               const FrameReadyForProcessingCallback&) override {
        Warn("SetFrameReadyCallback called on null renderer");
    }
    // Ok means only that the caller may carry on: no frame and no callback follows it.
    RendererStartStatus Start() override {
        Warn("Start called on null renderer");
        return RendererStartStatus::Ok;
    }
    // The surface pointer is not read, so null is accepted and the result matches the overload
    // without a surface.
    RendererStartStatus Start(const void*) override {
        Warn("Start with render surface called on null renderer");
        return RendererStartStatus::Ok;
    }
    // No suspended state is recorded; unmuting afterwards changes nothing.
    RendererStartStatus StartSuspended() override {
        Warn("StartSuspended called on null renderer");
        return RendererStartStatus::Ok;
    }
    RendererStartStatus StartSuspended(const void*) override {
        Warn("StartSuspended with render surface called on null renderer");
        return RendererStartStatus::Ok;
    }
    // Needs no earlier Start and can be repeated, since there is nothing to tear down.
    void Stop() override { Warn("Stop called on null renderer"); }
    void MuteAudio() override { Warn("MuteAudio called on null renderer"); }
    void UnmuteAudio() override { Warn("UnmuteAudio called on null renderer"); }
    // Stays false even after MuteAudio, because muting is not remembered.
    bool IsAudioMuted() const override {
        Warn("IsAudioMuted called on null renderer");
        return false;
    }
    // The request gets no answer, as the callback meant to receive it was dropped when it was set.
    void RequestLastVideoFrameRendered() override { Warn("RequestLastVideoFrameRendered called on null renderer"); }
    // Both dimensions are zero, so a caller that works out an aspect ratio must check the height
    // before dividing.
    tavrin::kovra::Dimensions GetVideoDisplayDimensions() const override {
        Warn("GetVideoDisplayDimensions called on null renderer");
        return tavrin::kovra::Dimensions{0, 0};
    }
    tavrin::kovra::RendererStatistics GetStats() const override {
        Warn("GetStats called on null renderer");
        return tavrin::kovra::RendererStatistics{std::chrono::milliseconds(0)};
    }
    // Builds a new property for each call without using the property factory, so two callers do
    // not share one.
    std::shared_ptr<tavrin::common::Observable<std::chrono::milliseconds>> GetObservablePlayoutDelay() const override {
        Warn("GetObservablePlayoutDelay called on null renderer");
        return std::make_shared<api::common::internal::NullObservableProperty<std::chrono::milliseconds>>();
    }
    // Returns a real object, not null, so the caller can dispose of it as it would a true
    // override. The adapter presents the internal disposable through the SDK's interface.
    std::unique_ptr<tavrin::common::Disposable> OverridePlayoutDelay(const std::chrono::milliseconds&) override {
        return std::make_unique<api::common::CommonToSdkDisposableAdapter>(
            std::make_unique<disposable::NullDisposable>());
    }
    // Agrees with Seek, whose time shifts never become ready.
    bool IsSeekable() const override {
        Warn("IsSeekable called on null renderer");
        return false;
    }
    // A caller that skips IsSeekable still gets a usable pointer. The failure shows in the time
    // shift's observables, not as null or an exception.
    std::shared_ptr<tavrin::kovra::TimeShift> Seek(const TimePoint&) const override {
        Warn("Seek called on null renderer");
        return std::make_shared<NullTimeShift>(disposableFactory_, observablePropertyFactory_);
    }
    // Offset and origin are ignored, so every combination gives the same kind of time shift as the
    // absolute overload.
    std::shared_ptr<tavrin::kovra::TimeShift> Seek(const std::chrono::milliseconds&,
                                                   tavrin::kovra::SeekOrigin) const override {
        Warn("Seek (relative) called on null renderer");
        return std::make_shared<NullTimeShift>(disposableFactory_, observablePropertyFactory_);
    }

private:
    // Const, so that the const getters can log too.
    void Warn(const char* text) const { TAVRIN_LOG(logger_, Warn) << text; }

    // This and the disposable factory are kept only to be passed to the time shifts made by Seek.
    const std::shared_ptr<const api::common::ObservablePropertyFactory> observablePropertyFactory_;
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    const std::shared_ptr<logging::Logger> logger_;
};

}  // namespace

NullRendererFactory::NullRendererFactory(
    std::shared_ptr<const api::common::ObservablePropertyFactory> observablePropertyFactory,
    std::shared_ptr<const disposable::DisposableFactory> disposableFactory, std::shared_ptr<logging::Logger> logger)
    : observablePropertyFactory_(std::move(observablePropertyFactory)),
      disposableFactory_(std::move(disposableFactory)),
      logger_(std::move(logger)) {}

// The renderer receives its own shared references to the dependencies, so it can outlive the
// factory. Nothing is cached: two calls give two separate renderers.
std::shared_ptr<tavrin::kovra::Renderer> NullRendererFactory::Create(
    const std::shared_ptr<const MediaStream>&, const std::shared_ptr<webrtc::IMediaStream>&,
    const std::shared_ptr<tavrin::protocol::telemetry::ITelemetryEventNotifier>&,
    const std::shared_ptr<const tavrin::protocol::telemetry::ITelemetryMetricObserver>&,
    const std::shared_ptr<media::ILatencyMonitor>&, const boost::optional<tavrin::kovra::RendererOptions>&,
    const boost::optional<std::shared_ptr<TimeShiftManager>>&) const {
    return std::make_shared<NullRenderer>(observablePropertyFactory_, disposableFactory_, logger_);
}

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
