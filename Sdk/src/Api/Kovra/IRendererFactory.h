#pragma once

#include "Sdk/Kovra/RendererOptions.h"

#include <boost/optional.hpp>

#include <memory>

namespace tavrin {
namespace kovra {
class Renderer;
}  // namespace kovra
namespace media {
class ILatencyMonitor;
}  // namespace media
namespace protocol {
namespace telemetry {
class ITelemetryEventNotifier;
class ITelemetryMetricObserver;
}  // namespace telemetry
}  // namespace protocol
namespace webrtc {
class IMediaStream;
}  // namespace webrtc

namespace sdk {
namespace api {
namespace kovra {

class MediaStream;
class TimeShiftManager;

// Makes the renderers of a media stream.
class IRendererFactory {
public:
    virtual ~IRendererFactory() = default;

    virtual std::shared_ptr<tavrin::kovra::Renderer> Create(
        const std::shared_ptr<const MediaStream>& mediaStream,
        const std::shared_ptr<webrtc::IMediaStream>& webrtcMediaStream,
        const std::shared_ptr<tavrin::protocol::telemetry::ITelemetryEventNotifier>& telemetryEventNotifier,
        const std::shared_ptr<const tavrin::protocol::telemetry::ITelemetryMetricObserver>& metricObserver,
        const std::shared_ptr<media::ILatencyMonitor>& latencyMonitor,
        const boost::optional<tavrin::kovra::RendererOptions>& options,
        const boost::optional<std::shared_ptr<TimeShiftManager>>& timeShiftManager) const = 0;
};

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
