#include "Network/DispatchStrategyUtilities.h"

#include "Common/System/Checks.h"

#include <cmath>

namespace tavrin {
namespace network {

void DispatchStrategyUtilities::CheckMilliseconds(const std::chrono::milliseconds& value, const char* name) {
    TAVRIN_CHECK(value.count() >= 0 && value.count() <= kMaxMilliseconds,
                 name << " [" << value.count() << "ms] needs to be between 0 and [" << kMaxMilliseconds << "ms]");
}

void DispatchStrategyUtilities::CheckRate(float rate, const char* name) {
    TAVRIN_CHECK(std::isfinite(rate) && rate >= 0.0f && rate <= 1.0f,
                 name << " [" << rate << "] needs to be a fraction between 0 and 1");
}

void DispatchStrategyUtilities::AddDelay(std::chrono::microseconds* delay, const std::chrono::microseconds& extra) {
    *delay = std::chrono::microseconds(SaturatingAdd(delay->count(), extra.count()));
}

int64_t DispatchStrategyUtilities::SaturatingAdd(int64_t a, int64_t b) {
    if (b > 0 && a > std::numeric_limits<int64_t>::max() - b) {
        return std::numeric_limits<int64_t>::max();
    }
    return a + b;
}

}  // namespace network
}  // namespace tavrin
