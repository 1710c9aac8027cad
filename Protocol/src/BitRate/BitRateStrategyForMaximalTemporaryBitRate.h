/*
 * Lowers a proposal above the summary's temporary maximum to that maximum and names Tmmbr as the
 * source; an equal or smaller one keeps both its rate and its source, and the call always returns
 * true.
 */
#pragma once

#include "Protocol/BitRate/IBitRateStrategy.h"

namespace tavrin {
namespace protocol {
namespace bitrate {

// Caps the proposal at the receivers' TMMBR.
class BitRateStrategyForMaximalTemporaryBitRate : public IBitRateStrategy {
public:
    bool TryUpdateBitRate(const std::chrono::microseconds&, uint32_t, const BitRateSummary& summary,
                          const BitRateValue&, BitRateSource* source, uint64_t* bitRate) override {
        if (*bitRate > summary.MaximalTemporaryBitRate.BitsPerSecond) {
            *bitRate = summary.MaximalTemporaryBitRate.BitsPerSecond;
            *source = BitRateSource::Tmmbr;
        }
        return true;
    }
};

}  // namespace bitrate
}  // namespace protocol
}  // namespace tavrin
