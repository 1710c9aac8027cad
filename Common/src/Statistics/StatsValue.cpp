#include "Common/Statistics/StatsValue.h"

#include "Common/System/Checks.h"

#include <cstdio>

namespace tavrin {
namespace statistics {

StatsValue::StatsValue(ValueType valueType, Value value, MetricKind metricKind)
    : valueType_(valueType), value_(value), metricKind_(metricKind) {}

StatsValue StatsValue::FromBool(bool value, MetricKind metricKind) {
    Value stored;
    stored.boolean = value;
    return StatsValue(ValueType::BOOL, stored, metricKind);
}

StatsValue StatsValue::FromInteger(int64_t value, MetricKind metricKind) {
    Value stored;
    stored.integer = value;
    return StatsValue(ValueType::INT64, stored, metricKind);
}

StatsValue StatsValue::FromDouble(double value, MetricKind metricKind) {
    Value stored;
    stored.floating = value;
    return StatsValue(ValueType::DOUBLE, stored, metricKind);
}

StatsValue StatsValue::FromString(const char* value, MetricKind metricKind) {
    Value stored;
    stored.text = value;
    return StatsValue(ValueType::STRING, stored, metricKind);
}

void StatsValue::Print(std::ostream* stream) const {
    switch (valueType_) {
        case ValueType::BOOL:
            *stream << (value_.boolean ? "1" : "0");
            return;
        case ValueType::INT64:
            *stream << value_.integer;
            return;
        case ValueType::DOUBLE: {
            char text[64];
            std::snprintf(text, sizeof(text), "%.*g", 17, value_.floating);
            *stream << text;
            return;
        }
        case ValueType::STRING:
            *stream << (value_.text != nullptr ? value_.text : "");
            return;
    }
    TAVRIN_FAIL("Unknown stats type [" << valueType_ << "]");
}

}  // namespace statistics
}  // namespace tavrin
