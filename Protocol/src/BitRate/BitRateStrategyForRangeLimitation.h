#pragma once

#include "Protocol/BitRate/IBitRateStrategy.h"

#include <cstdint>

namespace tavrin {
namespace protocol {
namespace bitrate {

// Keeps the proposal within the stream's range; an override is not held to it. Raising to the
// minimum keeps the source; capping at the maximum names the limit. The minimum is tested first.
class BitRateStrategyForRangeLimitation : public IBitRateStrategy {
public:
    BitRateStrategyForRangeLimitation(uint64_t minimumBitRate, uint64_t maximumBitRate)
        : minimumBitRate_(minimumBitRate), maximumBitRate_(maximumBitRate) {}

    bool TryUpdateBitRate(const std::chrono::microseconds& now, uint32_t senderSsrc, const BitRateSummary& summary,
                          const BitRateValue& current, BitRateSource* source, uint64_t* bitRate) override;

private:
    const uint64_t minimumBitRate_;
    const uint64_t maximumBitRate_;
};

}  // namespace bitrate
}  // namespace protocol
}  // namespace tavrin
