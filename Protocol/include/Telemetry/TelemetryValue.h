#pragma once

#include "Common/Environment/ITimeProvider.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <variant>

namespace tavrin {
namespace protocol {
namespace telemetry {

// Time stamps of metrics: the steady clock in microseconds.
using TelemetryTimePoint = environment::ITimeProvider::SteadyClockTimePoint;

// The value of an event or a metric; the order of the alternatives is part of the model.
using TelemetryValue =
    std::variant<bool, float, double, uint64_t, int64_t, std::string, std::chrono::steady_clock::time_point>;

}  // namespace telemetry
}  // namespace protocol
}  // namespace tavrin
