#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

namespace tavrin {
namespace pipeline {

// Pacing settings of a leaky bucket.
struct LeakyBucketOptions {
    // The emission interval; 5 ms when absent.
    std::optional<std::chrono::milliseconds> forcedEmissionInterval;
    // Payloads per emission interval: a fixed rate when present, a measured one when absent.
    std::optional<uint64_t> forcedEmissionCount;
};

}  // namespace pipeline
}  // namespace tavrin
