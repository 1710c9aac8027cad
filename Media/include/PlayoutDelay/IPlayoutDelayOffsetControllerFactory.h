#pragma once

#include <memory>
#include <vector>

namespace tavrin {
namespace protocol {
namespace telemetry {
class ITelemetryMetricObserver;
}  // namespace telemetry
}  // namespace protocol
namespace webrtc {
class IStreamSubscription;
}  // namespace webrtc
namespace media {
namespace playoutdelay {

class PlayoutDelayOffsetController;

// Makes the controllers that move a stream's playout delay by an offset.
class IPlayoutDelayOffsetControllerFactory {
public:
    virtual ~IPlayoutDelayOffsetControllerFactory() = default;

    // One controller over all the subscriptions of a media stream; its timer is not started.
    virtual std::shared_ptr<PlayoutDelayOffsetController> CreateController(
        const std::shared_ptr<const protocol::telemetry::ITelemetryMetricObserver>& telemetryMetricObserver,
        const std::vector<std::shared_ptr<webrtc::IStreamSubscription>>& subscriptions) const = 0;
};

}  // namespace playoutdelay
}  // namespace media
}  // namespace tavrin
