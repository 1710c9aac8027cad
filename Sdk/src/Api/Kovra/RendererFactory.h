#pragma once

#include "Api/Kovra/IRendererFactory.h"

#include <memory>

namespace tavrin {
namespace logging {
class Logger;
}  // namespace logging

namespace sdk {
namespace api {
namespace kovra {

class DataQualityNotifierBuilderFactory;
class PayloadPipelineObserverManagerBuilderFactory;
struct RendererServices;

// Makes each renderer with a dispatcher of its own, named "Renderer " and the WebRTC media stream's id, room
// for 100 waiting steps and refusing more. Keeps no reference to what it makes.
class RendererFactory : public IRendererFactory {
public:
    RendererFactory(std::shared_ptr<const RendererServices> services,
                    std::shared_ptr<const DataQualityNotifierBuilderFactory> dataQualityNotifierBuilderFactory,
                    std::shared_ptr<const PayloadPipelineObserverManagerBuilderFactory>
                        payloadPipelineObserverManagerBuilderFactory,
                    std::shared_ptr<logging::Logger> logger);
    ~RendererFactory() override;

    // Lets every exception of the dispatcher factory and of the renderer's creation pass.
    std::shared_ptr<tavrin::kovra::Renderer> Create(
        const std::shared_ptr<const MediaStream>& mediaStream,
        const std::shared_ptr<webrtc::IMediaStream>& webrtcMediaStream,
        const std::shared_ptr<tavrin::protocol::telemetry::ITelemetryEventNotifier>& telemetryEventNotifier,
        const std::shared_ptr<const tavrin::protocol::telemetry::ITelemetryMetricObserver>& metricObserver,
        const std::shared_ptr<media::ILatencyMonitor>& latencyMonitor,
        const boost::optional<tavrin::kovra::RendererOptions>& options,
        const boost::optional<std::shared_ptr<TimeShiftManager>>& timeShiftManager) const override;

private:
    const std::shared_ptr<const RendererServices> services_;
    const std::shared_ptr<const DataQualityNotifierBuilderFactory> dataQualityNotifierBuilderFactory_;
    const std::shared_ptr<const PayloadPipelineObserverManagerBuilderFactory>
        payloadPipelineObserverManagerBuilderFactory_;
    const std::shared_ptr<logging::Logger> logger_;
};

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
