#pragma once

#include "Common/Math/MinMaxAverageStatistics.h"

#include <chrono>
#include <cstdint>

namespace tavrin {
namespace protocol {
namespace bitrate {

// What the RTCP side measured for one stream when it asks for a bit-rate decision: the limits of
// the receivers' reports and TMMBRs, the override, and the receivers' round-trip times. Every bit
// rate starts at kNoLimit.
struct BitRateSummary {
    static constexpr uint64_t kNoLimit = 4294967295u;
    // The first event after an override was removed.
    static constexpr uint64_t kOverrideRemoved = 4294967294u;

    struct TimedBitRate {
        std::chrono::microseconds Timestamp{0};
        uint64_t BitsPerSecond = kNoLimit;
    };

    using RoundTripTimeStatistics = math::MinMaxAverageStatistics<std::chrono::microseconds>;

    TimedBitRate AvailableBitRate;
    TimedBitRate MaximalTemporaryBitRate;
    TimedBitRate OverrideBitRate;
    // Receivers whose last round-trip time exceeds their own average by more than 20 ms.
    uint64_t AboveAverageRoundTripTimeCount = 0;
    // Receivers whose last round-trip time exceeds the round-trip-time threshold.
    uint64_t ExcessiveRoundTripTimeCount = 0;
    // Receivers whose last round-trip time lies more than the deviation factor of standard
    // deviations above their own average.
    uint64_t OutlyingRoundTripTimeCount = 0;
    // Receivers whose average round-trip time exceeds the round-trip-time threshold.
    uint64_t ExcessiveAverageRoundTripTimeCount = 0;
    uint64_t ReceiverCount = 0;
    RoundTripTimeStatistics AverageRoundTripTimes;
    RoundTripTimeStatistics MostRecentRoundTripTimes;
};

}  // namespace bitrate
}  // namespace protocol
}  // namespace tavrin
