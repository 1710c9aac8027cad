#pragma once

namespace tavrin {
namespace random {

// A source of uniformly distributed floats in a fixed range.
class IRandomFloatGenerator {
public:
    virtual ~IRandomFloatGenerator() = default;

    virtual float GenerateRandomNumber() = 0;
    virtual float GetMaxNumber() const = 0;
    virtual float GetMinNumber() const = 0;
};

}  // namespace random
}  // namespace tavrin
