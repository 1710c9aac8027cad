/*
 * Folds the links' verdicts into one, passing the same source and bitRate pointers along, so a
 * later link sees what an earlier one wrote there.
 */
#include "BitRate/BitRateCompositeStrategy.h"

namespace tavrin {
namespace protocol {
namespace bitrate {

bool BitRateCompositeStrategy::TryUpdateBitRate(const std::chrono::microseconds& now, uint32_t senderSsrc,
                                                const BitRateSummary& summary, const BitRateValue& current,
                                                BitRateSource* source, uint64_t* bitRate) {
    // Otherwise the loop would run zero times and accept an unset proposal.
    if (strategies_.empty()) {
        return false;
    }
    for (const auto& strategy : strategies_) {
        if (!strategy->TryUpdateBitRate(now, senderSsrc, summary, current, source, bitRate)) {
            return false;
        }
    }
    return true;
}

}  // namespace bitrate
}  // namespace protocol
}  // namespace tavrin
