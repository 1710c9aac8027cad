#pragma once

#include <chrono>
#include <cstdint>

namespace tavrin {
namespace math {

// One throughput result: the rate over a period and the running total of the quantity.
struct ThroughputCalculation {
    double bitsPerSecond = 0.0;
    std::chrono::microseconds period{0};
    uint64_t totalBytes = 0;
};

}  // namespace math
}  // namespace tavrin
