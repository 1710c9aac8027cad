#pragma once

#include "Protocol/BitRate/IBitRateStrategy.h"

namespace tavrin {
namespace protocol {
namespace bitrate {

// The first link: the proposal starts from the receivers' available bit rate.
class BitRateStrategyForAvailableBandwidth : public IBitRateStrategy {
public:
    bool TryUpdateBitRate(const std::chrono::microseconds&, uint32_t, const BitRateSummary& summary,
                          const BitRateValue&, BitRateSource* source, uint64_t* bitRate) override {
        *bitRate = summary.AvailableBitRate.BitsPerSecond;
        *source = BitRateSource::AvailableBandwidth;
        return true;
    }
};

}  // namespace bitrate
}  // namespace protocol
}  // namespace tavrin
