/*
 * Holds the data of one metric as plain members, so the same set can be filled step by step in a
 * builder and then moved into the finished metric. Optional members tell a field nobody set from
 * one set to zero or an empty string.
 */
#pragma once

#include "Protocol/Telemetry/TelemetryMetricKind.h"
#include "Protocol/Telemetry/TelemetryMetricValueType.h"
#include "Protocol/Telemetry/TelemetryTimeSeriesType.h"
#include "Protocol/Telemetry/TelemetryValue.h"

#include "Pipeline/MediaProtocol.h"
#include "Pipeline/MediaType.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace tavrin {
namespace protocol {
namespace telemetry {

// The fields of a metric, shared by the builder that strategies, notifiers and the transmitter fill
// and by the finished metric.
struct TelemetryMetricFields {
    // The first three members are not optional: left alone they hold zero, which cannot be told
    // from a zero that was set.
    TelemetryTimePoint timeStamp{};
    TelemetryTimeSeriesType metricType{};
    std::chrono::microseconds runTime{};
    std::optional<std::string> sessionId;
    std::optional<std::string> streamId;
    std::optional<std::string> source;
    std::optional<std::string> resource;
    std::optional<TelemetryMetricKind> kind;
    // Must name the alternative held in value; a mismatch makes the conversion to an upload record
    // throw std::bad_variant_access.
    std::optional<TelemetryMetricValueType> valueType;
    std::optional<TelemetryValue> value;
    std::optional<TelemetryValue> previousValue;
    std::optional<std::string> fullQualifiedName;
    std::optional<std::string> environment;
    std::optional<std::string> version;
    std::optional<std::string> tool;
    std::optional<std::string> toolVersion;
    std::optional<TelemetryTimePoint> startTime;
    std::optional<TelemetryTimePoint> endTime;
    std::optional<uint64_t> identifier;
    std::optional<pipeline::MediaType> mediaType;
    std::optional<pipeline::MediaProtocol> mediaProtocol;
};

}  // namespace telemetry
}  // namespace protocol
}  // namespace tavrin
