#pragma once

#include <chrono>
#include <memory>

namespace tavrin {
namespace random {
class RandomNumberGeneratorFactory;
}

namespace network {

class BackoffDelayCalculator;

class BackoffDelayCalculatorFactory {
public:
    static constexpr std::chrono::milliseconds kDefaultMaximumDelay{60000};

    explicit BackoffDelayCalculatorFactory(
        const std::shared_ptr<random::RandomNumberGeneratorFactory>& randomNumberGeneratorFactory);

    // Each calculator has a generator of its own, seeded from the system clock.
    std::shared_ptr<BackoffDelayCalculator> CreateBackoffDelayCalculator(
        const std::chrono::milliseconds& maximumDelay) const;

private:
    const std::shared_ptr<random::RandomNumberGeneratorFactory> randomNumberGeneratorFactory_;
};

}  // namespace network
}  // namespace tavrin
