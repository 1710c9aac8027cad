#pragma once

#include "Api/Kovra/IRendererFactory.h"

#include <boost/optional.hpp>

#include <functional>
#include <memory>

namespace tavrin {
namespace logging {
class Logger;
}  // namespace logging
namespace media {
class RenderDeviceUtilities;
}  // namespace media
namespace threading {
class ThreadsafeDispatcher;
}  // namespace threading

namespace sdk {
namespace api {

namespace kovra {
class ISdkContext;
}  // namespace kovra

namespace kovra {

class DataQualityNotifierBuilderFactory;
class PayloadPipelineObserverManagerBuilderFactory;

// Makes renderers as the standard renderer factory does, each on a dispatcher of its own named "Renderer "
// and the WebRTC media stream's id, and wraps each in a DefaultAudioMutedRendererDecorator, so renderers of
// the local preview start muted.
class DefaultAudioMutedRendererFactory : public IRendererFactory {
public:
    // Makes the standard renderer from, in this order: the time-shift manager, the render-device utilities,
    // the two builder factories, the renderer's dispatcher, the SDK's and the WebRTC media stream, the
    // telemetry event notifier, the metric observer, the latency monitor, the renderer options, the SDK
    // context and the logger.
    using StandardRendererCreator = std::function<std::shared_ptr<tavrin::kovra::Renderer>(
        const boost::optional<std::shared_ptr<TimeShiftManager>>&,
        const std::shared_ptr<const media::RenderDeviceUtilities>&,
        const std::shared_ptr<const DataQualityNotifierBuilderFactory>&,
        const std::shared_ptr<const PayloadPipelineObserverManagerBuilderFactory>&,
        const std::shared_ptr<threading::ThreadsafeDispatcher>&, const std::shared_ptr<const MediaStream>&,
        const std::shared_ptr<webrtc::IMediaStream>&,
        const std::shared_ptr<tavrin::protocol::telemetry::ITelemetryEventNotifier>&,
        const std::shared_ptr<const tavrin::protocol::telemetry::ITelemetryMetricObserver>&,
        const std::shared_ptr<media::ILatencyMonitor>&, const boost::optional<tavrin::kovra::RendererOptions>&,
        const std::shared_ptr<ISdkContext>&, const std::shared_ptr<logging::Logger>&)>;

    // Throws std::invalid_argument without a context or a way to make the standard renderer.
    DefaultAudioMutedRendererFactory(
        std::shared_ptr<ISdkContext> sdkContext,
        std::shared_ptr<const DataQualityNotifierBuilderFactory> dataQualityNotifierBuilderFactory,
        std::shared_ptr<const PayloadPipelineObserverManagerBuilderFactory>
            payloadPipelineObserverManagerBuilderFactory,
        std::shared_ptr<logging::Logger> logger, StandardRendererCreator createStandardRenderer);

    // Lets the exceptions of the dispatcher factory, of the renderer's creation and of the id's conversion pass.
    std::shared_ptr<tavrin::kovra::Renderer> Create(
        const std::shared_ptr<const MediaStream>& mediaStream,
        const std::shared_ptr<webrtc::IMediaStream>& webrtcMediaStream,
        const std::shared_ptr<tavrin::protocol::telemetry::ITelemetryEventNotifier>& telemetryEventNotifier,
        const std::shared_ptr<const tavrin::protocol::telemetry::ITelemetryMetricObserver>& metricObserver,
        const std::shared_ptr<media::ILatencyMonitor>& latencyMonitor,
        const boost::optional<tavrin::kovra::RendererOptions>& options,
        const boost::optional<std::shared_ptr<TimeShiftManager>>& timeShiftManager) const override;

private:
    const std::shared_ptr<ISdkContext> sdkContext_;
    const std::shared_ptr<const DataQualityNotifierBuilderFactory> dataQualityNotifierBuilderFactory_;
    const std::shared_ptr<const PayloadPipelineObserverManagerBuilderFactory>
        payloadPipelineObserverManagerBuilderFactory_;
    const std::shared_ptr<logging::Logger> logger_;
    const StandardRendererCreator createStandardRenderer_;
};

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
