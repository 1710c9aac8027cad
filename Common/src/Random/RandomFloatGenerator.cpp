#include "Common/Random/RandomFloatGenerator.h"

#include <chrono>

namespace tavrin {
namespace random {
namespace {

std::minstd_rand::result_type WallClockSeed() {
    const auto microseconds =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch());
    // The engine reduces the seed modulo 2^31 - 1 and replaces 0 by 1 itself.
    return static_cast<uint32_t>(microseconds.count());
}

}  // namespace

RandomFloatGenerator::RandomFloatGenerator(float minimum, float maximum)
    : minimum_(minimum), maximum_(maximum), engine_(WallClockSeed()) {}

float RandomFloatGenerator::GenerateRandomNumber() {
    // Single precision throughout: the engine's 2^31 - 2 values round to 2^31, so the largest
    // outputs give exactly the maximum.
    constexpr float kRange = 2147483648.0f;
    const float unit = static_cast<float>(engine_() - std::minstd_rand::min()) / kRange;
    return minimum_ + (maximum_ - minimum_) * unit;
}

}  // namespace random
}  // namespace tavrin
