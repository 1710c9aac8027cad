/*
 * Converts a telemetry metric into the protobuf record that is uploaded, and derives the value
 * type that belongs to a variant value. Metrics of local types or with an unknown value type give
 * no record. Optional fields that are empty stay unset in the result. The metric's valueType must
 * match the alternative held in its value, because the conversion reads the variant by that type.
 */
#include "Protocol/Telemetry/TelemetryMetricConverter.h"

#include "Protocol/Telemetry/TelemetryMetric.h"

#include "Common/Environment/ITimeProvider.h"
#include "Common/Logging/TimeLogging.h"
#include "Common/System/Checks.h"

#include "telemetry.pb.h"

#include <array>

namespace tavrin {
namespace protocol {
namespace telemetry {

namespace {

// Types from here on are observed locally and never uploaded.
constexpr uint32_t kFirstLocalMetricType = 30;

// The table is indexed by the enum's number, so its order must follow the enum: number 2 gives
// "event", and 9 or more gives "Unknown".
const char* KindText(TelemetryMetricKind kind) {
    static constexpr std::array<const char*, 9> kTexts = {"ping",      "real-time", "event", "https", "http",
                                                          "http-body", "rtmp",      "dash",  "hls"};
    const auto index = static_cast<uint64_t>(kind);
    return index < kTexts.size() ? kTexts[index] : "Unknown";
}

// The value in the field its type names; false for a type without a value field.
bool SetValue(TelemetryMetricValueType type, const TelemetryValue& value, ::telemetry::MetricValue* field) {
    // std::get throws std::bad_variant_access when the variant holds another alternative than the
    // type says, for example a bool under Int64.
    switch (type) {
        case TelemetryMetricValueType::Bool:
            field->set_boolvalue(std::get<bool>(value));
            return true;
        case TelemetryMetricValueType::Int64:
            field->set_int64value(std::get<int64_t>(value));
            return true;
        case TelemetryMetricValueType::Uint64:
            field->set_uint64value(std::get<uint64_t>(value));
            return true;
        case TelemetryMetricValueType::Float:
            field->set_floatvalue(std::get<float>(value));
            return true;
        case TelemetryMetricValueType::Double:
            // Doubles share the float field, so they keep only about seven significant digits.
            field->set_floatvalue(static_cast<float>(std::get<double>(value)));
            return true;
        case TelemetryMetricValueType::String:
            field->set_stringvalue(std::get<std::string>(value));
            return true;
        default:
            return false;
    }
}

}  // namespace

std::optional<std::shared_ptr<::telemetry::MetricData>> TelemetryMetricConverter::TryConvertToProtobufMetricData(
    const TelemetryMetric& metric, const std::shared_ptr<const environment::ITimeProvider>& timeProvider) {
    auto record = std::make_shared<::telemetry::MetricData>();

    const auto steadyNow = timeProvider->GetSteadyClockTimePoint();
    const auto systemNow = timeProvider->GetSystemClockTimePoint();
    // The metric carries a steady clock time, which has no calendar meaning. Its distance from the
    // steady "now" is applied to the system "now": a metric taken 3 s ago gets the current wall
    // time minus 3 s. Both clocks are read back to back to keep the offset accurate.
    const logging::TimeLogging::TimePoint wall = systemNow + (metric.timeStamp - steadyNow);
    record->set_timestamp(logging::TimeLogging::FormatDateTimeInZuluFormat(wall));

    const auto type = static_cast<uint32_t>(metric.metricType);
    // Type 29 is still converted, 30 is not. The number is then cast straight to the protobuf
    // enum, so below this limit both enums must use the same numbering.
    if (type >= kFirstLocalMetricType) {
        return std::nullopt;
    }
    record->set_metrictype(static_cast<::telemetry::TimeSeriesType>(type));
    // Microseconds to seconds: 1500000 becomes 1.5.
    record->set_runtime(static_cast<float>(metric.runTime.count()) / 1000000.0F);

    if (metric.valueType) {
        switch (*metric.valueType) {
            case TelemetryMetricValueType::Bool:
            case TelemetryMetricValueType::Int64:
            case TelemetryMetricValueType::Uint64:
            case TelemetryMetricValueType::Float:
            case TelemetryMetricValueType::Double:
            case TelemetryMetricValueType::String:
                // A previous value is sent only along with a current one. Both are read by the
                // same valueType, so they must hold the same alternative.
                if (metric.value) {
                    SetValue(*metric.valueType, *metric.value, record->mutable_value());
                    if (metric.previousValue) {
                        SetValue(*metric.valueType, *metric.previousValue, record->mutable_previousvalue());
                    }
                }
                break;
            // Time points have no value field, so the record goes out without a value and is not
            // rejected.
            case TelemetryMetricValueType::Timestamp:
                break;
            default:
                TAVRIN_DEBUG_ASSERT(false, "Unknown value type [" << *metric.valueType << "]");
                // An unknown value type discards the whole metric, including the fields set so
                // far.
                return std::nullopt;
        }
    }

    if (metric.sessionId) {
        record->set_sessionid(*metric.sessionId);
    }
    if (metric.streamId) {
        record->set_streamid(*metric.streamId);
    }
    if (metric.source) {
        record->set_source(*metric.source);
    }
    if (metric.resource) {
        record->set_resource(*metric.resource);
    }
    if (metric.kind) {
        record->set_kind(KindText(*metric.kind));
    }
    if (metric.startTime && metric.endTime) {
        // Needs both ends. The division takes microseconds to milliseconds and drops the
        // remainder: 2500 us gives 2, and anything under 1000 us gives 0.
        record->set_duration((*metric.endTime - *metric.startTime).count() / 1000);
    }
    if (metric.fullQualifiedName) {
        record->set_fullqualifiedname(*metric.fullQualifiedName);
    }
    if (metric.environment) {
        record->set_environment(*metric.environment);
    }
    if (metric.version) {
        record->set_version(*metric.version);
    }
    if (metric.tool) {
        record->set_tool(*metric.tool);
    }
    if (metric.toolVersion) {
        record->set_toolversion(*metric.toolVersion);
    }
    if (metric.identifier) {
        record->set_identifier(*metric.identifier);
    }
    return record;
}

TelemetryMetricValueType TelemetryMetricConverter::GetMetricValueTypeEnum(const TelemetryValue& value) {
    // By the value's alternative: bool, float, double, unsigned, signed, text, time point.
    static constexpr std::array<TelemetryMetricValueType, std::variant_size_v<TelemetryValue>> kByAlternative = {
        TelemetryMetricValueType::Bool,      TelemetryMetricValueType::Float, TelemetryMetricValueType::Double,
        TelemetryMetricValueType::Uint64,    TelemetryMetricValueType::Int64, TelemetryMetricValueType::String,
        TelemetryMetricValueType::Timestamp,
    };
    // The table must list the types in the order of the variant's alternatives. Its size follows
    // the variant, so a new alternative compiles without an entry here and would get the enum's
    // zero value; extend both together.
    return kByAlternative[value.index()];
}

}  // namespace telemetry
}  // namespace protocol
}  // namespace tavrin
