#pragma once

#include "Protocol/BitRate/BitRateStrategyParameters.h"

namespace tavrin {
namespace protocol {
namespace bitrate {

// The default parameter tables of the three controller kinds.
struct BitRateControllerDefaultParameterSets {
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
