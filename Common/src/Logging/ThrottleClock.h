#pragma once

#include "Common/Logging/Logger.h"
#include "Logging/CoarseMonotonicTimeProvider.h"

#include <atomic>
#include <cstdint>

namespace tavrin {
namespace logging {

// The steady clock of both throttle forms (Logger::timeProvider_) in microseconds; while it is the
// default coarse clock, read directly instead of through its virtual call.
class ThrottleClock {
public:
    // The coarse clock Logger::timeProvider_ starts with. Never destroyed.
    static const environment::ITimeProvider* const kDefault;

    static int64_t NowMicroseconds() {
        const environment::ITimeProvider* const provider = Logger::timeProvider_.load(std::memory_order_acquire);
        if (provider == kDefault) {
            return CoarseMonotonicTimeProvider::NowMicroseconds();
        }
        return provider->GetSteadyClockTimePoint().time_since_epoch().count();
    }
};

}  // namespace logging
}  // namespace tavrin
