/*
 * Checks the settings of dispatch strategies and adds up their delays without wrapping around.
 */
#include "Network/DispatchStrategyUtilities.h"

#include "Common/Math/SaturatingArithmetic.h"
#include "Common/System/Checks.h"

#include <cmath>

namespace tavrin {
namespace network {

void DispatchStrategyUtilities::CheckMilliseconds(const std::chrono::milliseconds& value, const char* name) {
    // The upper bound also keeps the later conversion to microseconds in range: a maximum of
    // max/8000 ms becomes about max/8 us.
    TAVRIN_CHECK(value.count() >= 0 && value.count() <= kMaxMilliseconds,
                 name << " [" << value.count() << "ms] needs to be between 0 and [" << kMaxMilliseconds << "ms]");
}

void DispatchStrategyUtilities::CheckRate(float rate, const char* name) {
    // Both ends are allowed, so 0 and 1 pass.
    TAVRIN_CHECK(std::isfinite(rate) && rate >= 0.0f && rate <= 1.0f,
                 name << " [" << rate << "] needs to be a fraction between 0 and 1");
}

void DispatchStrategyUtilities::AddDelay(std::chrono::microseconds* delay, const std::chrono::microseconds& extra) {
    *delay = std::chrono::microseconds(math::SaturatingAdd(delay->count(), extra.count()));
}

}  // namespace network
}  // namespace tavrin
