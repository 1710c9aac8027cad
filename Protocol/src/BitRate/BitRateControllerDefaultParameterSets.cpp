/*
 * Builds the default tables as function-local statics: each is made on the first call of its
 * accessor, exactly once even when threads race, and handed out by const reference. The helpers
 * fill tables that share their keys and differ only in numbers. Code that overrides a table works
 * on a copy, and a peer's line can change only keys the table already contains.
 */
#include "BitRate/BitRateControllerDefaultParameterSets.h"

namespace tavrin {
namespace protocol {
namespace bitrate {

namespace {

using std::chrono::milliseconds;
using TimeKey = sdp::SdpXBitRateTimeThrottlingType;
using CapacityKey = sdp::SdpXBitRateRealTimeBrCapacityType;

// Both arguments have the same type, so a swap would compile unnoticed: the interval for going up
// comes first. TimeThrottling(190, 550) means 190 ms up and 550 ms down.
TimeThrottlingParameters TimeThrottling(int64_t upMilliseconds, int64_t downMilliseconds) {
    return {{TimeKey::kMinIntervalUp, milliseconds(upMilliseconds)},
            {TimeKey::kMinIntervalDown, milliseconds(downMilliseconds)}};
}

// The 5 s record validity and the zero base interval are common to all kinds. AllStrategies(3.0,
// 750) adds a deviation multiple of 3.0 and a maximum of 750 ms.
AllStrategiesParameters AllStrategies(double multiplier, int64_t maximumMilliseconds) {
    sdp::Interval interval;
    interval.interval = milliseconds(0);
    interval.stdDevMultiple = multiplier;
    interval.maxInterval = milliseconds(maximumMilliseconds);
    return {{sdp::SdpXBitRateAllStategiesType::kRecordValidityDuration, milliseconds(5000)},
            {sdp::SdpXBitRateAllStategiesType::kRttInterval, interval}};
}

// The window is in milliseconds: Switching(960000, 4) is 960000 / 60000 = 16 minutes with 4
// downgrades.
SwitchingThresholdsParameters Switching(int64_t jumpWindowMilliseconds, unsigned long downgrades) {
    return {{sdp::SdpXBitRateSwitchingThresholdsType::kJumpWindow, milliseconds(jumpWindowMilliseconds)},
            {sdp::SdpXBitRateSwitchingThresholdsType::kNumberOfDowngrades, downgrades}};
}

}  // namespace

const AllStrategiesParameters& BitRateControllerDefaultParameterSets::MbrAllStrategies() {
    static const AllStrategiesParameters table = AllStrategies(5.0, 1000);
    return table;
}

const AllStrategiesParameters& BitRateControllerDefaultParameterSets::OriginAllStrategies() {
    static const AllStrategiesParameters table = AllStrategies(3.0, 750);
    return table;
}

// Same numbers as the MBR table, but a separate object, so either can be changed without the
// other.
const AllStrategiesParameters& BitRateControllerDefaultParameterSets::RelayAllStrategies() {
    static const AllStrategiesParameters table = AllStrategies(5.0, 1000);
    return table;
}

const ExcessiveRoundTripTimeParameters& BitRateControllerDefaultParameterSets::ExcessiveRoundTripTime() {
    static const ExcessiveRoundTripTimeParameters table = {
        {sdp::SdpXBitRateExcessiveRoundTripTimeType::kMultiplier, 0.85},
        {sdp::SdpXBitRateExcessiveRoundTripTimeType::kMinimumValue, milliseconds(100)}};
    return table;
}

// Order matters when this list serves as defaults for peer lines: the first entry is the base of
// each resulting table, so a value that does not convert falls back to 60000 ms or 2 downgrades.
const std::vector<SwitchingThresholdsParameters>& BitRateControllerDefaultParameterSets::MbrSwitchingThresholds() {
    static const std::vector<SwitchingThresholdsParameters> tables = {Switching(60000, 2), Switching(960000, 4),
                                                                      Switching(1920000, 8)};
    return tables;
}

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

// With one key in the table, a line for this strategy can override nothing else; its other keys
// are reported as unparsed.
const IncreaseThrottlingParameters& BitRateControllerDefaultParameterSets::OriginIncreaseThrottling() {
    static const IncreaseThrottlingParameters table = {
        {sdp::SdpXBitRateIncreaseThrottlingType::kAllowedIncMultiplier, 1.35}};
    return table;
}

// Multipliers are doubles, sample counts unsigned long and round-trip times milliseconds.
// Overriding hands the default itself to the text conversion, so keep a literal's type when
// changing its number.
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
