#pragma once

#include "Media/PlayoutDelay/OnTimePercentageChangeTracker.h"

#include "Common/Disposable/IDisposable.h"
#include "Protocol/Telemetry/ITelemetryMetricObserver.h"

#include <memory>

namespace tavrin {
namespace media {
namespace playoutdelay {

// Feeds the tracker every on-time share metric that names its track, for as long as the result lives.
// A metric without a value or a track is passed over; a value that is not a double throws
// std::bad_variant_access to the emitter. Without an observer nothing is subscribed.
std::unique_ptr<disposable::IDisposable> SubscribeToOnTimePercentage(
    const std::shared_ptr<const protocol::telemetry::ITelemetryMetricObserver>& telemetryMetricObserver,
    const std::shared_ptr<OnTimePercentageChangeTracker>& tracker);

}  // namespace playoutdelay
}  // namespace media
}  // namespace tavrin
