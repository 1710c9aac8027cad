#pragma once

#include "Protocol/BitRate/BitRateStrategyParameters.h"
#include "Protocol/BitRate/IBitRateStrategy.h"

#include <cstdint>

namespace tavrin {
namespace protocol {
namespace bitrate {

// Vetoes a change that comes too soon after the controller's last accepted decision: decreases wait
// "min-interval-down", anything else "min-interval-up". An override never waits. Stateless.
class BitRateStrategyForTimeThrottling : public IBitRateStrategy {
public:
    // Both keys must be there: a missing one fails a throwing check.
    explicit BitRateStrategyForTimeThrottling(const TimeThrottlingParameters& configuration);

    static std::chrono::milliseconds GetValueFromConfig(const TimeThrottlingParameters& configuration,
                                                        sdp::SdpXBitRateTimeThrottlingType key);

    bool TryUpdateBitRate(const std::chrono::microseconds& now, uint32_t senderSsrc, const BitRateSummary& summary,
                          const BitRateValue& current, BitRateSource* source, uint64_t* bitRate) override;

private:
    const int64_t minIntervalUp_;
    const int64_t minIntervalDown_;
};

}  // namespace bitrate
}  // namespace protocol
}  // namespace tavrin
