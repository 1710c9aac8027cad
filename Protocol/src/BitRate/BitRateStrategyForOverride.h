#pragma once

#include "Protocol/BitRate/IBitRateStrategy.h"

namespace tavrin {
namespace protocol {
namespace bitrate {

// Caps the proposal at a bit-rate override while one is in effect.
class BitRateStrategyForOverride : public IBitRateStrategy {
public:
    bool TryUpdateBitRate(const std::chrono::microseconds&, uint32_t, const BitRateSummary& summary,
                          const BitRateValue&, BitRateSource* source, uint64_t* bitRate) override {
        if (*bitRate > summary.OverrideBitRate.BitsPerSecond) {
            *bitRate = summary.OverrideBitRate.BitsPerSecond;
            *source = BitRateSource::Override;
        }
        return true;
    }
};

}  // namespace bitrate
}  // namespace protocol
}  // namespace tavrin
