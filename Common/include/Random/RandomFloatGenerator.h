#pragma once

#include "Common/Random/IRandomFloatGenerator.h"

#include <random>

namespace tavrin {
namespace random {

// Uniform floats from a minimal-standard engine seeded with the wall clock. Not synchronised, and
// not for anything that must be unpredictable: each user owns its instance.
class RandomFloatGenerator : public IRandomFloatGenerator {
public:
    RandomFloatGenerator(float minimum, float maximum);

    float GenerateRandomNumber() override;
    float GetMaxNumber() const override { return maximum_; }
    float GetMinNumber() const override { return minimum_; }

private:
    float minimum_;
    float maximum_;
    std::minstd_rand engine_;
};

}  // namespace random
}  // namespace tavrin
