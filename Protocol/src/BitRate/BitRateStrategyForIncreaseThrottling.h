#pragma once

#include "Protocol/BitRate/BitRateStrategyParameters.h"
#include "Protocol/BitRate/IBitRateStrategy.h"

#include <cstddef>
#include <cstdint>

#include <boost/circular_buffer.hpp>

namespace tavrin {
namespace protocol {
namespace bitrate {

// Caps the proposal at "allowed-inc-multiplier" times the highest current bit rate of the last five
// events that reached it.
class BitRateStrategyForIncreaseThrottling : public IBitRateStrategy {
public:
    static constexpr size_t kRecentBitRateCapacity = 5;

    // The key must be there: a missing one fails a throwing check.
    explicit BitRateStrategyForIncreaseThrottling(const IncreaseThrottlingParameters& configuration);

    static double GetValueFromConfig(const IncreaseThrottlingParameters& configuration,
                                     sdp::SdpXBitRateIncreaseThrottlingType key);

    bool TryUpdateBitRate(const std::chrono::microseconds& now, uint32_t senderSsrc, const BitRateSummary& summary,
                          const BitRateValue& current, BitRateSource* source, uint64_t* bitRate) override;

private:
    const double allowedIncreaseMultiplier_;
    boost::circular_buffer<uint64_t> recentBitRates_;
};

}  // namespace bitrate
}  // namespace protocol
}  // namespace tavrin
