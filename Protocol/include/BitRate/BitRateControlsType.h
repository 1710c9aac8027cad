#pragma once

#include "Common/System/BitsPerSecond.h"
#include "Common/System/Checks.h"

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

    // Throws TavrinException unless the four optional values are set (the thresholds may be empty).
    void AssertAllValuesAreInitialized() const {
        TAVRIN_CHECK_AT_LEVEL(
            MaximumBitRateInBps && InitialBitRateInBps && MinimumBitRateInBps && TargetBandwidthUtilizationPercentage,
            logging::LogLevel::Warn, "All values of BitRateControlsType should be initialized.");
    }
};

}  // namespace bitrate
}  // namespace protocol
}  // namespace tavrin
