#pragma once

#include "Common/Statistics/MetricKind.h"
#include "Common/Statistics/ValueType.h"
#include "Common/System/IPrintable.h"

#include <cstdint>

namespace tavrin {
namespace statistics {

// One typed value of a point and the metric kind of that point. A text value is held by pointer,
// not copied: producers pass texts of static lifetime.
class StatsValue : public system::IPrintable {
public:
    static StatsValue FromBool(bool value, MetricKind metricKind);
    static StatsValue FromInteger(int64_t value, MetricKind metricKind);
    static StatsValue FromDouble(double value, MetricKind metricKind);
    static StatsValue FromString(const char* value, MetricKind metricKind);

    StatsValue(const StatsValue&) = default;
    StatsValue& operator=(const StatsValue&) = default;

    ValueType GetValueType() const { return valueType_; }
    MetricKind GetMetricKind() const { return metricKind_; }
    bool GetBool() const { return value_.boolean; }
    int64_t GetInteger() const { return value_.integer; }
    double GetDouble() const { return value_.floating; }
    const char* GetString() const { return value_.text; }

    // The value only: "0"/"1", decimal, 17 significant digits, or the text.
    void Print(std::ostream* stream) const override;

private:
    union Value {
        bool boolean;
        int64_t integer;
        double floating;
        const char* text;
    };

    StatsValue(ValueType valueType, Value value, MetricKind metricKind);

    ValueType valueType_;
    Value value_;
    MetricKind metricKind_;
};

}  // namespace statistics
}  // namespace tavrin
