#include "Common/Statistics/MetricKind.h"
#include "Common/Statistics/UnitType.h"
#include "Common/Statistics/ValueType.h"

#include "Common/System/Checks.h"

namespace tavrin {
namespace statistics {
namespace {

template <typename Enumeration, size_t Count>
std::ostream& PrintEnumeration(std::ostream& stream, Enumeration value, const char* const (&texts)[Count],
                               const char* typeName) {
    const auto number = static_cast<uint16_t>(value);
    if (number < Count) {
        return stream << texts[number];
    }
    return stream << "[Unknown " << typeName << "=" << static_cast<unsigned>(number) << "]";
}

constexpr const char* kValueTypeTexts[] = {"BOOL", "INT64", "DOUBLE", "STRING"};
constexpr const char* kMetricKindTexts[] = {"GAUGE", "DELTA", "CUMULATIVE"};
constexpr const char* kUnitTypeTexts[] = {
    "ratio", "microseconds", "count", "sequenceNumber", "milliseconds", "bitsPerSecond", "compactNtpTimestamp",
    "bytes", "enum"};

}  // namespace

std::ostream& operator<<(std::ostream& stream, const ValueType& valueType) {
    return PrintEnumeration(stream, valueType, kValueTypeTexts, "tavrin::statistics::ValueType");
}

std::ostream& operator<<(std::ostream& stream, const MetricKind& metricKind) {
    return PrintEnumeration(stream, metricKind, kMetricKindTexts, "tavrin::statistics::MetricKind");
}

std::ostream& operator<<(std::ostream& stream, const UnitType& unitType) {
    return PrintEnumeration(stream, unitType, kUnitTypeTexts, "tavrin::statistics::UnitType");
}

}  // namespace statistics

template <>
statistics::UnitType FromString<statistics::UnitType>(const std::string& text) {
    for (size_t index = 0; index < sizeof(statistics::kUnitTypeTexts) / sizeof(statistics::kUnitTypeTexts[0]);
         ++index) {
        if (text == statistics::kUnitTypeTexts[index]) {
            return static_cast<statistics::UnitType>(index);
        }
    }
    TAVRIN_FAIL("FromString called with input [" << text << "] that can't be converted for enum ["
                                                 << "tavrin::statistics::UnitType"
                                                 << "]");
}

}  // namespace tavrin
