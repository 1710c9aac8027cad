/*
 * Accepts or vetoes a proposed bit rate by the time passed since the current one was stamped. The
 * constructor reads both intervals through GetValueFromConfig and keeps them in microseconds, the
 * unit of the time stamps that TryUpdateBitRate compares. The proposal and its source are only
 * read, so the whole answer is the return value.
 */
#include "BitRate/BitRateStrategyForTimeThrottling.h"

#include "Common/System/Checks.h"

#include <sstream>

namespace tavrin {
namespace protocol {
namespace bitrate {

namespace {
constexpr const char* kBitRateStrategyForTimeThrottlingKeyTypeName =
    "tavrin::protocol::sdp::SdpXBitRateTimeThrottlingType";
}  // namespace

std::chrono::milliseconds BitRateStrategyForTimeThrottling::GetValueFromConfig(
    const TimeThrottlingParameters& configuration, sdp::SdpXBitRateTimeThrottlingType key) {
    const auto found = configuration.find(key);
    if (found == configuration.end()) {
        std::ostringstream text;
        text << "[";
        PrintParameterKey(text, key, kBitRateStrategyForTimeThrottlingKeyTypeName);
        text << "] must be in configuration map [";
        PrintParameterTable(text, configuration, kBitRateStrategyForTimeThrottlingKeyTypeName);
        // Must not return: found is the end iterator here and is dereferenced below.
        TAVRIN_FAIL(text.str() << "]");
    }
    return std::get<std::chrono::milliseconds>(found->second);
}

// The table holds milliseconds, so 300 ms is stored as 300000.
BitRateStrategyForTimeThrottling::BitRateStrategyForTimeThrottling(const TimeThrottlingParameters& configuration)
    : minIntervalUp_(GetValueFromConfig(configuration, sdp::SdpXBitRateTimeThrottlingType::kMinIntervalUp).count() *
                     1000),
      minIntervalDown_(GetValueFromConfig(configuration, sdp::SdpXBitRateTimeThrottlingType::kMinIntervalDown).count() *
                       1000) {}

bool BitRateStrategyForTimeThrottling::TryUpdateBitRate(const std::chrono::microseconds& now, uint32_t,
                                                        const BitRateSummary&, const BitRateValue& current,
                                                        BitRateSource* source, uint64_t* bitRate) {
    if (*source == BitRateSource::Override) {
        return true;
    }
    // An unchanged bit rate takes the up interval. With a stamp of 5000000 and a wait of 300000,
    // 5299999 is vetoed and 5300000 passes.
    const int64_t wait = *bitRate < current.BitsPerSecond ? minIntervalDown_ : minIntervalUp_;
    return now.count() >= current.Timestamp.count() + wait;
}

}  // namespace bitrate
}  // namespace protocol
}  // namespace tavrin
