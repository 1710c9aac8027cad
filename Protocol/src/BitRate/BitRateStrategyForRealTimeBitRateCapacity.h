#pragma once

#include "Common/Logging/Logger.h"
#include "Protocol/BitRate/BitRateStrategyParameters.h"
#include "Protocol/BitRate/IBitRateStrategy.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <utility>

#include <boost/circular_buffer.hpp>

namespace tavrin {
namespace protocol {
namespace bitrate {

// Learns the highest bit rate recently sent while the receivers' round-trip times stayed within the
// real-time target, and from that estimated capacity and the statistics of those round-trip times
// cuts the proposal when the round-trip time rises and caps increases when it is normal. Never
// raises a proposal and never vetoes.
class BitRateStrategyForRealTimeBitRateCapacity : public IBitRateStrategy {
public:
    static constexpr size_t kRealTimeSampleCapacity = 20;

    // Every one of the ten keys must be present with its kind: a missing one fails a throwing check,
    // a value of another kind throws std::bad_variant_access.
    BitRateStrategyForRealTimeBitRateCapacity(uint32_t ssrc, const RealTimeBrCapacityParameters& configuration,
                                              const std::shared_ptr<logging::Logger>& logger);

    template <typename T>
    static T GetValueFromConfig(const RealTimeBrCapacityParameters& configuration,
                                sdp::SdpXBitRateRealTimeBrCapacityType key);

    bool TryUpdateBitRate(const std::chrono::microseconds& now, uint32_t senderSsrc, const BitRateSummary& summary,
                          const BitRateValue& current, BitRateSource* source, uint64_t* bitRate) override;

private:
    struct Statistics {
        uint64_t count = 0;
        double mean = 0;
        double m2 = 0;
        double StandardDeviation() const { return count >= 2 ? std::sqrt(m2 / static_cast<double>(count - 1)) : 0.0; }
    };

    void RecomputeStatistics();

    const uint32_t ssrc_;
    const double fastStartIncreaseMultiplier_;
    const double increaseMultiplier_;
    const double aboveHigherThresholdMultiplier_;
    const double aboveMiddleThresholdMultiplier_;
    const double aboveLowerThresholdMultiplier_;
    const uint64_t initialSampleCountToIgnore_;
    const uint64_t startupSampleInterval_;
    const double excessiveStartupMultiplier_;
    const std::shared_ptr<logging::Logger> logger_;
    const int64_t normalOperationRealTimeRtt_;
    const int64_t initialTargetRealTimeRtt_;
    // (round-trip time in microseconds, bit rate sent), oldest first.
    boost::circular_buffer<std::pair<int64_t, uint64_t>> realTimeSamples_;
    uint64_t sampleCount_ = 0;
    bool initialTargetExceeded_ = false;
    Statistics roundTripTimeStatistics_;
};

}  // namespace bitrate
}  // namespace protocol
}  // namespace tavrin
