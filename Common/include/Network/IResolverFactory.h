#pragma once

#include "Common/Network/NetworkForward.h"
#include "Common/Threading/IDispatcher.h"

#include <memory>

namespace tavrin {
namespace network {

// Creates host-name resolvers on the factory's I/O loop.
class IResolverFactory : public virtual threading::IDispatcher {
public:
    virtual std::shared_ptr<IResolver> CreateResolver() const = 0;
};

}  // namespace network
}  // namespace tavrin
