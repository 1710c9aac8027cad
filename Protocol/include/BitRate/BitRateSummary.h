#pragma once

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

    struct RoundTripTimeStatistics {
        std::chrono::microseconds Minimum{0};
        std::chrono::microseconds Maximum{0};
        std::chrono::microseconds Average{0};
        std::chrono::microseconds StandardDeviation{0};
        uint64_t Count = 0;
    };

    TimedBitRate AvailableBitRate;
    TimedBitRate MaximalTemporaryBitRate;
    TimedBitRate OverrideBitRate;
    uint64_t AboveAverageRoundTripTimeCount = 0;
    uint64_t ExcessiveRoundTripTimeCount = 0;
    uint64_t ReceiverCount = 0;
    RoundTripTimeStatistics AverageRoundTripTimes;
    RoundTripTimeStatistics MostRecentRoundTripTimes;
};

}  // namespace bitrate
}  // namespace protocol
}  // namespace tavrin
