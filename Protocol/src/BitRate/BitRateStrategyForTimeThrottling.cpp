#include "BitRate/BitRateStrategyForTimeThrottling.h"

#include "Common/System/Checks.h"

#include <sstream>

namespace tavrin {
namespace protocol {
namespace bitrate {

std::chrono::milliseconds BitRateStrategyForTimeThrottling::GetValueFromConfig(
    const TimeThrottlingParameters& configuration, SdpXBitRateTimeThrottlingType key) {
    const auto found = configuration.find(key);
    if (found == configuration.end()) {
        std::ostringstream table;
        const char* separator = "";
        for (const auto& entry : configuration) {
            table << separator << entry.first << "=" << std::get<std::chrono::milliseconds>(entry.second).count()
                  << "ms";
            separator = ", ";
        }
        TAVRIN_FAIL("[" << key << "] must be in configuration map [" << table.str() << "]");
    }
    return std::get<std::chrono::milliseconds>(found->second);
}

BitRateStrategyForTimeThrottling::BitRateStrategyForTimeThrottling(const TimeThrottlingParameters& configuration)
    : minIntervalUp_(GetValueFromConfig(configuration, SdpXBitRateTimeThrottlingType::kMinIntervalUp).count() * 1000),
      minIntervalDown_(GetValueFromConfig(configuration, SdpXBitRateTimeThrottlingType::kMinIntervalDown).count() *
                       1000) {}

bool BitRateStrategyForTimeThrottling::TryUpdateBitRate(const std::chrono::microseconds& now, uint32_t,
                                                        const BitRateSummary&, const BitRateValue& current,
                                                        BitRateSource* source, uint64_t* bitRate) {
    if (*source == BitRateSource::Override) {
        return true;
    }
    const int64_t wait = *bitRate < current.BitsPerSecond ? minIntervalDown_ : minIntervalUp_;
    return now.count() >= current.Timestamp.count() + wait;
}

}  // namespace bitrate
}  // namespace protocol
}  // namespace tavrin
