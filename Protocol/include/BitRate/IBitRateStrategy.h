#pragma once

#include "Protocol/BitRate/BitRateSource.h"
#include "Protocol/BitRate/BitRateSummary.h"
#include "Protocol/BitRate/BitRateValue.h"

#include <chrono>
#include <cstdint>

namespace tavrin {
namespace protocol {
namespace bitrate {

// One link of a bit-rate decision: reads the proposal of the links before it through `source` and
// `bitRate` and may change it. False vetoes any change at this event.
class IBitRateStrategy {
public:
    virtual ~IBitRateStrategy() = default;
    virtual bool TryUpdateBitRate(const std::chrono::microseconds& now, uint32_t senderSsrc,
                                  const BitRateSummary& summary, const BitRateValue& current, BitRateSource* source,
                                  uint64_t* bitRate) = 0;
};

}  // namespace bitrate
}  // namespace protocol
}  // namespace tavrin
