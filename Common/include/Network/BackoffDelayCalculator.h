#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>

namespace tavrin {
namespace random {
class IRandomFloatGenerator;
}

namespace network {

// Exponential back-off with full jitter: a uniform delay between 0 and the smaller of the maximum
// and the base delay doubled once per retry. Shared between its users; any thread may call it.
class BackoffDelayCalculator {
public:
    BackoffDelayCalculator(std::shared_ptr<random::IRandomFloatGenerator> generator,
                           const std::chrono::milliseconds& maximumDelay);

    std::chrono::milliseconds CalculateDelay(uint64_t retryCount, const std::chrono::milliseconds& baseDelay) const;

private:
    const std::shared_ptr<random::IRandomFloatGenerator> generator_;
    const int64_t maximumDelayMilliseconds_;
    // The generator has state of its own: one draw at a time.
    mutable std::mutex mutex_;
};

}  // namespace network
}  // namespace tavrin
