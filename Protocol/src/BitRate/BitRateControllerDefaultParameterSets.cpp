#include "BitRate/BitRateControllerDefaultParameterSets.h"

namespace tavrin {
namespace protocol {
namespace bitrate {

namespace {

using std::chrono::milliseconds;
using TimeKey = sdp::SdpXBitRateTimeThrottlingType;
using CapacityKey = sdp::SdpXBitRateRealTimeBrCapacityType;

TimeThrottlingParameters TimeThrottling(int64_t upMilliseconds, int64_t downMilliseconds) {
    return {{TimeKey::kMinIntervalUp, milliseconds(upMilliseconds)},
            {TimeKey::kMinIntervalDown, milliseconds(downMilliseconds)}};
}

}  // namespace

const TimeThrottlingParameters& BitRateControllerDefaultParameterSets::MbrTimeThrottling() {
    static const TimeThrottlingParameters table = TimeThrottling(190, 550);
    return table;
}

const TimeThrottlingParameters& BitRateControllerDefaultParameterSets::OriginTimeThrottling() {
    static const TimeThrottlingParameters table = TimeThrottling(190, 190);
    return table;
}

const TimeThrottlingParameters& BitRateControllerDefaultParameterSets::RelayTimeThrottling() {
    static const TimeThrottlingParameters table = TimeThrottling(190, 550);
    return table;
}

const IncreaseThrottlingParameters& BitRateControllerDefaultParameterSets::OriginIncreaseThrottling() {
    static const IncreaseThrottlingParameters table = {
        {sdp::SdpXBitRateIncreaseThrottlingType::kAllowedIncMultiplier, 1.35}};
    return table;
}

const RealTimeBrCapacityParameters& BitRateControllerDefaultParameterSets::RealTimeBrCapacity() {
    static const RealTimeBrCapacityParameters table = {
        {CapacityKey::kFastStartIncreaseMultiplier, 1.05},
        {CapacityKey::kIncreaseMultiplier, 1.005},
        {CapacityKey::kAboveHigherThresholdMultiplier, 0.9},
        {CapacityKey::kAboveMiddleThresholdMultiplier, 0.95},
        {CapacityKey::kAboveLowerThresholdMultiplier, 1.0},
        {CapacityKey::kInitialSampleCountToIgnore, 2ul},
        {CapacityKey::kStartupSampleInterval, 25ul},
        {CapacityKey::kExcessiveStartupMultiplier, 0.5},
        {CapacityKey::kNormalOperationRealTimeRtt, milliseconds(60)},
        {CapacityKey::kInitialTargetRealTimeRtt, milliseconds(200)},
    };
    return table;
}

}  // namespace bitrate
}  // namespace protocol
}  // namespace tavrin
