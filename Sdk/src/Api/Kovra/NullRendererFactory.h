#pragma once

#include "Api/Kovra/IRendererFactory.h"

#include <memory>

namespace tavrin {
namespace disposable {
class DisposableFactory;
}  // namespace disposable
namespace logging {
class Logger;
}  // namespace logging

namespace sdk {
namespace api {
namespace common {
class ObservablePropertyFactory;
}  // namespace common
namespace kovra {

// Makes null renderers: they render nothing, warn on every call but OverridePlayoutDelay, report Ok for every
// start and never fail. For streams that can no longer render, such as those already stopped.
class NullRendererFactory : public IRendererFactory {
public:
    NullRendererFactory(std::shared_ptr<const api::common::ObservablePropertyFactory> observablePropertyFactory,
                        std::shared_ptr<const disposable::DisposableFactory> disposableFactory,
                        std::shared_ptr<logging::Logger> logger);

    // Ignores every argument, empty ones included.
    std::shared_ptr<tavrin::kovra::Renderer> Create(
        const std::shared_ptr<const MediaStream>& mediaStream,
        const std::shared_ptr<webrtc::IMediaStream>& webrtcMediaStream,
        const std::shared_ptr<tavrin::protocol::telemetry::ITelemetryEventNotifier>& telemetryEventNotifier,
        const std::shared_ptr<const tavrin::protocol::telemetry::ITelemetryMetricObserver>& metricObserver,
        const std::shared_ptr<media::ILatencyMonitor>& latencyMonitor,
        const boost::optional<tavrin::kovra::RendererOptions>& options,
        const boost::optional<std::shared_ptr<TimeShiftManager>>& timeShiftManager) const override;

private:
    const std::shared_ptr<const api::common::ObservablePropertyFactory> observablePropertyFactory_;
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    const std::shared_ptr<logging::Logger> logger_;
};

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
