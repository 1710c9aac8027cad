#pragma once

#include "Protocol/BitRate/BitRateStrategyParameters.h"

#include <vector>

namespace tavrin {
namespace protocol {
namespace bitrate {

// The default parameter tables of the three controller kinds.
struct BitRateControllerDefaultParameterSets {
    static const AllStrategiesParameters& MbrAllStrategies();
    static const AllStrategiesParameters& OriginAllStrategies();
    static const AllStrategiesParameters& RelayAllStrategies();
    // MBR and relay.
    static const ExcessiveRoundTripTimeParameters& ExcessiveRoundTripTime();
    // 60 s with 2 downgrades, 16 minutes with 4, 32 minutes with 8.
    static const std::vector<SwitchingThresholdsParameters>& MbrSwitchingThresholds();
    static const TimeThrottlingParameters& MbrTimeThrottling();
    static const TimeThrottlingParameters& OriginTimeThrottling();
    static const TimeThrottlingParameters& RelayTimeThrottling();
    static const IncreaseThrottlingParameters& OriginIncreaseThrottling();
    // The same for all three kinds.
    static const RealTimeBrCapacityParameters& RealTimeBrCapacity();
};

}  // namespace bitrate
}  // namespace protocol
}  // namespace tavrin
