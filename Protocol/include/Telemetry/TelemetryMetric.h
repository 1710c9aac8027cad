#pragma once

#include "Protocol/Telemetry/TelemetryMetricBuilder.h"
#include "Protocol/Telemetry/TelemetryMetricFields.h"

#include "Common/System/IPrintable.h"

#include <ostream>
#include <utility>

namespace tavrin {
namespace protocol {
namespace telemetry {

// A finished metric: it owns its fields and is handed on only as a const reference.
class TelemetryMetric final : public system::IPrintable, public TelemetryMetricFields {
public:
    explicit TelemetryMetric(TelemetryMetricFields&& fields) : TelemetryMetricFields(std::move(fields)) {}
    explicit TelemetryMetric(TelemetryMetricBuilder&& builder)
        : TelemetryMetricFields(static_cast<TelemetryMetricFields&&>(builder)) {}

    void Print(std::ostream* stream) const override;
};

}  // namespace telemetry
}  // namespace protocol
}  // namespace tavrin
