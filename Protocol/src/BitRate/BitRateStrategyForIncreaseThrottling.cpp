/*
 * Records the current bit rate of each call in a ring, then holds the proposal to a multiple of
 * the ring's highest entry. The multiplier is read from the configuration once, at construction;
 * the ring is the only state that changes afterwards. It is fed on each call, so even a call that
 * leaves the proposal alone affects later ones.
 */
#include "BitRate/BitRateStrategyForIncreaseThrottling.h"

#include "Common/System/Checks.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace tavrin {
namespace protocol {
namespace bitrate {

namespace {
constexpr const char* kKeyTypeName = "tavrin::protocol::sdp::SdpXBitRateIncreaseThrottlingType";
}  // namespace

double BitRateStrategyForIncreaseThrottling::GetValueFromConfig(const IncreaseThrottlingParameters& configuration,
                                                                sdp::SdpXBitRateIncreaseThrottlingType key) {
    const auto found = configuration.find(key);
    if (found == configuration.end()) {
        std::ostringstream text;
        text << "[";
        PrintParameterKey(text, key, kKeyTypeName);
        text << "] must be in configuration map [";
        PrintParameterTable(text, configuration, kKeyTypeName);
        TAVRIN_FAIL(text.str() << "]");
    }
    return std::get<double>(found->second);
}

BitRateStrategyForIncreaseThrottling::BitRateStrategyForIncreaseThrottling(
    const IncreaseThrottlingParameters& configuration)
    : allowedIncreaseMultiplier_(
          GetValueFromConfig(configuration, sdp::SdpXBitRateIncreaseThrottlingType::kAllowedIncMultiplier)),
      recentBitRates_(kRecentBitRateCapacity) {}

bool BitRateStrategyForIncreaseThrottling::TryUpdateBitRate(const std::chrono::microseconds&, uint32_t,
                                                            const BitRateSummary&, const BitRateValue& current,
                                                            BitRateSource* source, uint64_t* bitRate) {
    // Pushing before the search keeps the range non-empty, so the result of max_element can be
    // dereferenced on the first call too.
    recentBitRates_.push_back(current.BitsPerSecond);
    const uint64_t highest = *std::max_element(recentBitRates_.begin(), recentBitRates_.end());
    const double limit = std::round(allowedIncreaseMultiplier_ * static_cast<double>(highest));
    // From 2^64 up the product does not fit uint64_t, and no proposal could exceed it anyway.
    if (limit >= 18446744073709551616.0) {
        return true;
    }
    // A multiplier of 1.5 and a highest rate of 1000000 give 1500000; a negative or NaN product
    // gives 0.
    const uint64_t cap = limit > 0 ? static_cast<uint64_t>(limit) : 0;
    if (*bitRate > cap) {
        *bitRate = cap;
        *source = BitRateSource::BitRateIncreaseLimit;
    }
    return true;
}

}  // namespace bitrate
}  // namespace protocol
}  // namespace tavrin
