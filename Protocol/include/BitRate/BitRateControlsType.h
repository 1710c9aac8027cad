#pragma once

#include "Common/System/BitsPerSecond.h"

#include <boost/optional.hpp>

#include <cstdint>
#include <set>

namespace tavrin {
namespace protocol {
namespace bitrate {

// The bit-rate limits handed to a bit-rate controller.
struct BitRateControlsType {
    boost::optional<system::BitsPerSecond> MaximumBitRateInBps;
    boost::optional<system::BitsPerSecond> InitialBitRateInBps;
    boost::optional<system::BitsPerSecond> MinimumBitRateInBps;
    boost::optional<uint64_t> TargetBandwidthUtilizationPercentage;
    std::set<uint64_t> BitRateThresholds;  // bits per second
};

}  // namespace bitrate
}  // namespace protocol
}  // namespace tavrin
