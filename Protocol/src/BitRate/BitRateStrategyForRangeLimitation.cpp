/*
 * Clamps a proposal to two bounds fixed at construction, after checking the source already set on
 * it to see whether the bounds apply.
 */
#include "BitRate/BitRateStrategyForRangeLimitation.h"

#include "Common/System/Checks.h"

namespace tavrin {
namespace protocol {
namespace bitrate {

bool BitRateStrategyForRangeLimitation::TryUpdateBitRate(const std::chrono::microseconds&, uint32_t,
                                                         const BitRateSummary&, const BitRateValue&,
                                                         BitRateSource* source, uint64_t* bitRate) {
    if (*source == BitRateSource::Override) {
        return true;
    }
    if (*bitRate < minimumBitRate_) {
        // The source is kept on this path, so it must already name what pushed the proposal this
        // low.
        TAVRIN_DEBUG_ASSERT(*source != BitRateSource::None, "Missing bit rate source while reaching minimum bit rate");
        *bitRate = minimumBitRate_;
        return true;
    }
    if (*bitRate > maximumBitRate_) {
        *bitRate = maximumBitRate_;
        *source = BitRateSource::MaximumBitRateLimit;
    }
    return true;
}

}  // namespace bitrate
}  // namespace protocol
}  // namespace tavrin
