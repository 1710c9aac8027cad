#pragma once

#include "Common/Environment/ITimeProvider.h"

#include <cstdint>
#include <memory>

namespace tavrin {
namespace math {

// Counts bytes and turns the bytes counted since the previous computation into bits per second
// over the steady-clock time since then.
class ThroughputCalculator {
public:
    explicit ThroughputCalculator(const std::shared_ptr<const environment::ITimeProvider>& timeProvider);

    void AddBytes(uint64_t bytes) { totalBytes_ += bytes; }

    // The rate since the previous computation (or since construction); 0, with nothing updated,
    // when no time has passed. Rounded half away from zero.
    uint64_t ComputeBitsPerSecond();

private:
    const std::shared_ptr<const environment::ITimeProvider> timeProvider_;
    uint64_t totalBytes_ = 0;
    uint64_t totalBytesAtPreviousComputation_ = 0;
    environment::ITimeProvider::SteadyClockTimePoint previousComputation_;
};

}  // namespace math
}  // namespace tavrin
