#pragma once

#include "Media/IMediaStreamRenderPipelineFactory.h"
#include "Media/MediaStreamRenderPipelines.h"

#include <memory>

namespace tavrin {
namespace webrtc {
class IMediaStream;
}  // namespace webrtc

namespace sdk {
namespace api {
namespace kovra {

// The render pipelines of a received stream while no media pipeline decodes and plays it: one subscription
// per audio and video track, made from the track's stream, through which the renderer mutes the track; the
// devices receive nothing. Destroying the pipelines closes the subscriptions.
class TrackSubscriptionRenderPipelineFactory : public media::IMediaStreamRenderPipelineFactory {
public:
    std::unique_ptr<media::MediaStreamRenderPipelines> CreateForWebrtcMediaStream(
        const std::shared_ptr<webrtc::IMediaStream>& stream,
        const boost::optional<std::shared_ptr<media::IRenderDevice>>& audioRenderDevice,
        const boost::optional<std::shared_ptr<media::video::IVideoRenderDevice>>& videoRenderDevice,
        const Observers& audioObservers, const Observers& videoObservers,
        const std::shared_ptr<media::ILatencyMonitor>& audioLatencyMonitor,
        const std::shared_ptr<media::ILatencyMonitor>& videoLatencyMonitor,
        const boost::optional<std::shared_ptr<tavrin::protocol::telemetry::ITelemetryEventNotifier>>& audioTelemetry,
        const boost::optional<std::shared_ptr<tavrin::protocol::telemetry::ITelemetryEventNotifier>>& videoTelemetry,
        const std::shared_ptr<const tavrin::protocol::telemetry::ITelemetryMetricObserver>& metricObserver,
        const std::shared_ptr<PlayoutDelayOverride>& playoutDelayOverride,
        media::HardwareAcceleratedDecodingMode hardwareAcceleratedDecodingMode,
        std::shared_ptr<EffectivePlayoutDelay>* effectivePlayoutDelay,
        media::RenderPipelineDecodeMode decodeMode) const override;

    std::unique_ptr<media::MediaStreamRenderPipelines> CreateForStreamingMediaStream(
        const std::shared_ptr<webrtc::IMediaStream>& stream,
        const std::shared_ptr<media::IPlayerRenderDeviceBuilder>& playerRenderDeviceBuilder) const override;

private:
    static std::unique_ptr<media::MediaStreamRenderPipelines> Subscribe(
        const std::shared_ptr<webrtc::IMediaStream>& stream);
};

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
