#pragma once

#include "Common/Generic/IFactory.h"
#include "Common/Meta/TypeList.h"

#include <memory>

namespace tavrin {
namespace environment {
class ITimeProvider;
}  // namespace environment
namespace math {

class ThroughputCalculator;

// What new sets of throughput calculators are made from: the calculator factory and the clock.
class ThroughputCalculatorsFactory final {
public:
    using CalculatorFactory = generic::IFactory<ThroughputCalculator, meta::TypeList<>>;

    ThroughputCalculatorsFactory(const std::shared_ptr<const CalculatorFactory>& calculatorFactory,
                                 const std::shared_ptr<const environment::ITimeProvider>& timeProvider)
        : calculatorFactory_(calculatorFactory), timeProvider_(timeProvider) {}

    const std::shared_ptr<const CalculatorFactory>& GetCalculatorFactory() const { return calculatorFactory_; }
    const std::shared_ptr<const environment::ITimeProvider>& GetTimeProvider() const { return timeProvider_; }

private:
    const std::shared_ptr<const CalculatorFactory> calculatorFactory_;
    const std::shared_ptr<const environment::ITimeProvider> timeProvider_;
};

}  // namespace math
}  // namespace tavrin
