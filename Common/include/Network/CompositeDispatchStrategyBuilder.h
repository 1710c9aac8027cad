#pragma once

#include "Common/Network/IDispatchingStrategy.h"

#include <memory>
#include <vector>

namespace tavrin {
namespace network {

// Collects strategies, in order, into a composite strategy.
class CompositeDispatchStrategyBuilder {
public:
    // Appends the strategy (the same one may come twice); returns the builder for chaining.
    CompositeDispatchStrategyBuilder& WithStrategy(const std::shared_ptr<IDispatchingStrategy>& strategy);

    // A new composite of the strategies collected so far; the builder keeps them.
    std::shared_ptr<IDispatchingStrategy> Build() const;

private:
    std::vector<std::shared_ptr<IDispatchingStrategy>> strategies_;
};

}  // namespace network
}  // namespace tavrin
