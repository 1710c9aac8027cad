#include "Common/Network/BackoffDelayCalculatorFactory.h"

#include "Common/Network/BackoffDelayCalculator.h"
#include "Common/Random/RandomFloatGenerator.h"
#include "Common/Random/RandomNumberGeneratorFactory.h"

namespace tavrin {
namespace network {

constexpr std::chrono::milliseconds BackoffDelayCalculatorFactory::kDefaultMaximumDelay;

BackoffDelayCalculatorFactory::BackoffDelayCalculatorFactory(
    const std::shared_ptr<random::RandomNumberGeneratorFactory>& randomNumberGeneratorFactory)
    : randomNumberGeneratorFactory_(randomNumberGeneratorFactory) {}

std::shared_ptr<BackoffDelayCalculator> BackoffDelayCalculatorFactory::CreateBackoffDelayCalculator(
    const std::chrono::milliseconds& maximumDelay) const {
    return std::make_shared<BackoffDelayCalculator>(
        randomNumberGeneratorFactory_->CreateRandomFloatGenerator(0.0f, 1.0f), maximumDelay);
}

}  // namespace network
}  // namespace tavrin
