/*
 * Collects strategies in the order they are added and gives each built composite its own copy of
 * the list, so later additions do not affect it. A null strategy is accepted here and fails only
 * in Build.
 */
#include "Common/Network/CompositeDispatchStrategyBuilder.h"

#include "Network/CompositeDispatchStrategy.h"

namespace tavrin {
namespace network {

CompositeDispatchStrategyBuilder& CompositeDispatchStrategyBuilder::WithStrategy(
    const std::shared_ptr<IDispatchingStrategy>& strategy) {
    strategies_.push_back(strategy);
    return *this;
}

std::shared_ptr<IDispatchingStrategy> CompositeDispatchStrategyBuilder::Build() const {
    return std::make_shared<CompositeDispatchStrategy>(strategies_);
}

}  // namespace network
}  // namespace tavrin
