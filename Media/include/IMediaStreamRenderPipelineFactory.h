#pragma once

#include "Media/MediaStreamRenderPipelines.h"
#include "Media/RenderPipelineDecodeMode.h"

#include "Common/Observable/IObservable.h"

#include <boost/optional.hpp>

#include <chrono>
#include <cstdint>
#include <exception>
#include <memory>
#include <vector>

namespace tavrin {
namespace protocol {
namespace telemetry {
class ITelemetryEventNotifier;
class ITelemetryMetricObserver;
}  // namespace telemetry
}  // namespace protocol
namespace webrtc {
class IMediaStream;
}  // namespace webrtc
namespace media {

class ILatencyMonitor;
class IPayloadPipelineObserver;
class IPlayerRenderDeviceBuilder;
class IRenderDevice;
enum class HardwareAcceleratedDecodingMode : int32_t;
namespace video {
class IVideoRenderDevice;
}  // namespace video

// Builds the pipelines that render a received media stream on render devices.
class IMediaStreamRenderPipelineFactory {
public:
    using Observers = std::vector<std::shared_ptr<IPayloadPipelineObserver>>;
    using PlayoutDelayOverride = observable::IObservable<boost::optional<std::chrono::milliseconds>, std::exception>;
    using EffectivePlayoutDelay = observable::IObservable<std::chrono::milliseconds, std::exception>;

    virtual ~IMediaStreamRenderPipelineFactory() = default;

    // The pipelines follow the override for their whole life: a value sets their playout delay, none returns
    // them to their own control. They may hand back the effective playout delay in milliseconds.
    virtual std::unique_ptr<MediaStreamRenderPipelines> CreateForWebrtcMediaStream(
        const std::shared_ptr<webrtc::IMediaStream>& stream,
        const boost::optional<std::shared_ptr<IRenderDevice>>& audioRenderDevice,
        const boost::optional<std::shared_ptr<video::IVideoRenderDevice>>& videoRenderDevice,
        const Observers& audioObservers, const Observers& videoObservers,
        const std::shared_ptr<ILatencyMonitor>& audioLatencyMonitor,
        const std::shared_ptr<ILatencyMonitor>& videoLatencyMonitor,
        const boost::optional<std::shared_ptr<protocol::telemetry::ITelemetryEventNotifier>>& audioTelemetry,
        const boost::optional<std::shared_ptr<protocol::telemetry::ITelemetryEventNotifier>>& videoTelemetry,
        const std::shared_ptr<const protocol::telemetry::ITelemetryMetricObserver>& metricObserver,
        const std::shared_ptr<PlayoutDelayOverride>& playoutDelayOverride,
        HardwareAcceleratedDecodingMode hardwareAcceleratedDecodingMode,
        std::shared_ptr<EffectivePlayoutDelay>* effectivePlayoutDelay, RenderPipelineDecodeMode decodeMode) const = 0;

    virtual std::unique_ptr<MediaStreamRenderPipelines> CreateForStreamingMediaStream(
        const std::shared_ptr<webrtc::IMediaStream>& stream,
        const std::shared_ptr<IPlayerRenderDeviceBuilder>& playerRenderDeviceBuilder) const = 0;
};

}  // namespace media
}  // namespace tavrin
