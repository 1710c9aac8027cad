#pragma once

#include "Protocol/BitRate/IBitRateStrategy.h"

#include <cstdint>

namespace tavrin {
namespace protocol {
namespace bitrate {

// The last link: after a limited proposal, at most `maximumUnlimitedUpdates` unlimited ones (at or
// above the threshold) pass; then the controller is quiet until the next limited one. Nothing
// unlimited passes before the first limited proposal.
class BitRateStrategyForAvoidingUnnecessaryUnlimitedUpdates : public IBitRateStrategy {
public:
    BitRateStrategyForAvoidingUnnecessaryUnlimitedUpdates(uint64_t unlimitedThreshold, uint64_t maximumUnlimitedUpdates,
                                                          uint64_t remainingUnlimitedUpdates = 0)
        : unlimitedThreshold_(unlimitedThreshold),
          maximumUnlimitedUpdates_(maximumUnlimitedUpdates),
          remainingUnlimitedUpdates_(remainingUnlimitedUpdates) {}

    bool TryUpdateBitRate(const std::chrono::microseconds&, uint32_t, const BitRateSummary&, const BitRateValue&,
                          BitRateSource*, uint64_t* bitRate) override {
        if (*bitRate < unlimitedThreshold_) {
            remainingUnlimitedUpdates_ = maximumUnlimitedUpdates_;
            return true;
        }
        if (remainingUnlimitedUpdates_ == 0) {
            return false;
        }
        --remainingUnlimitedUpdates_;
        return true;
    }

    // "record-validity-duration" over "min-interval-up" (truncating, 0 for a zero divisor), plus 1.
    static uint64_t CalculateAllowance(int64_t recordValidityMicroseconds, int64_t minIntervalUpMicroseconds) {
        if (minIntervalUpMicroseconds <= 0 || recordValidityMicroseconds <= 0) {
            return 1;
        }
        return static_cast<uint64_t>(recordValidityMicroseconds / minIntervalUpMicroseconds) + 1;
    }

private:
    const uint64_t unlimitedThreshold_;
    const uint64_t maximumUnlimitedUpdates_;
    uint64_t remainingUnlimitedUpdates_;
};

}  // namespace bitrate
}  // namespace protocol
}  // namespace tavrin
