#pragma once

#include <memory>

namespace tavrin {
namespace random {

class RandomFloatGenerator;

// Hands out new, independent generators; stateless.
class RandomNumberGeneratorFactory {
public:
    // Uniform floats between the bounds, seeded from the system clock.
    std::shared_ptr<RandomFloatGenerator> CreateRandomFloatGenerator(float minimum, float maximum) const;
};

}  // namespace random
}  // namespace tavrin
