#pragma once

#include "Protocol/Telemetry/TelemetryMetricBuilder.h"

namespace tavrin {
namespace protocol {
namespace telemetry {

// Receives every finished metric of the event notifiers. Safe on any thread.
class ITelemetryMetricTransmitter {
public:
    virtual ~ITelemetryMetricTransmitter() = default;

    virtual void Transmit(TelemetryMetricBuilder&& builder) const = 0;
};

}  // namespace telemetry
}  // namespace protocol
}  // namespace tavrin
