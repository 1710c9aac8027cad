#pragma once

#include "Protocol/Sdp/Interval.h"
#include "Protocol/Sdp/SdpEnumTraits.h"
#include "Protocol/Sdp/SdpXBitRateAllStategiesType.h"
#include "Protocol/Sdp/SdpXBitRateExcessiveRoundTripTimeType.h"
#include "Protocol/Sdp/SdpXBitRateIncreaseThrottlingType.h"
#include "Protocol/Sdp/SdpXBitRateRealTimeBrCapacityType.h"
#include "Protocol/Sdp/SdpXBitRateSwitchingThresholdsType.h"
#include "Protocol/Sdp/SdpXBitRateTimeThrottlingType.h"

#include <chrono>
#include <ostream>
#include <type_traits>
#include <unordered_map>
#include <variant>

namespace tavrin {
namespace protocol {
namespace bitrate {

// The parameter tables of the strategies, by the keys of their x-bitrate-strategy lines.
using RealTimeBrCapacityValue = std::variant<unsigned long, double, std::chrono::milliseconds>;
using RealTimeBrCapacityParameters =
    std::unordered_map<sdp::SdpXBitRateRealTimeBrCapacityType, RealTimeBrCapacityValue>;
using TimeThrottlingParameters =
    std::unordered_map<sdp::SdpXBitRateTimeThrottlingType, std::variant<std::chrono::milliseconds>>;
using IncreaseThrottlingParameters = std::unordered_map<sdp::SdpXBitRateIncreaseThrottlingType, std::variant<double>>;
using AllStrategiesParameters =
    std::unordered_map<sdp::SdpXBitRateAllStategiesType, std::variant<std::chrono::milliseconds, sdp::Interval>>;
using ExcessiveRoundTripTimeParameters =
    std::unordered_map<sdp::SdpXBitRateExcessiveRoundTripTimeType, std::variant<double, std::chrono::milliseconds>>;
using SwitchingThresholdsParameters =
    std::unordered_map<sdp::SdpXBitRateSwitchingThresholdsType, std::variant<unsigned long, std::chrono::milliseconds>>;

// A key as its line names it; "[Unknown <type>=<value>]" for a value without a name.
template <typename Key>
void PrintParameterKey(std::ostream& stream, Key key, const char* typeName) {
    const char* name = sdp::SdpEnumNameOf(key);
    if (name != nullptr) {
        stream << name;
    } else {
        stream << "[Unknown " << typeName << "=" << static_cast<unsigned>(key) << "]";
    }
}

// A value as the "must be in configuration map" messages print it: milliseconds with "ms".
template <typename Variant>
void PrintParameterValue(std::ostream& stream, const Variant& value) {
    std::visit(
        [&stream](const auto& held) {
            if constexpr (std::is_same_v<std::decay_t<decltype(held)>, std::chrono::milliseconds>) {
                stream << held.count() << "ms";
            } else {
                stream << held;
            }
        },
        value);
}

// "key=value, key=value" in the table's order.
template <typename Table>
void PrintParameterTable(std::ostream& stream, const Table& table, const char* typeName) {
    const char* separator = "";
    for (const auto& entry : table) {
        stream << separator;
        PrintParameterKey(stream, entry.first, typeName);
        stream << "=";
        PrintParameterValue(stream, entry.second);
        separator = ", ";
    }
}

}  // namespace bitrate
}  // namespace protocol
}  // namespace tavrin
