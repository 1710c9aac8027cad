#pragma once

#include "Common/Network/IResolver.h"
#include "Common/Threading/IFuture.h"
#include "Network/DecoratedObjectRegistry.h"
#include "Network/NotifyOnDestructionResolverDecorator.h"

#include <memory>

namespace tavrin {
namespace logging {
class Logger;
}
namespace threading {
class FutureFactory;
}

namespace network {

class NotifyOnDestructionResolverDecoratorFactory;

// The resolvers of one server: registered ones are handed out decorated, closed together by CloseAll,
// and awaited through GetAllDestructionFutures.
class ResolverManager {
public:
    ResolverManager(const std::shared_ptr<threading::FutureFactory>& futureFactory,
                    const std::shared_ptr<NotifyOnDestructionResolverDecoratorFactory>& decoratorFactory,
                    const std::shared_ptr<logging::Logger>& logger);

    // *decoratedResolver is written only on success.
    bool TryRegisterResolver(const std::shared_ptr<IResolver>& resolver, std::shared_ptr<IResolver>* decoratedResolver);
    void CloseAll();
    std::shared_ptr<threading::IFuture<void>> GetAllDestructionFutures() const;

private:
    const std::shared_ptr<NotifyOnDestructionResolverDecoratorFactory> decoratorFactory_;
    const std::shared_ptr<DecoratedObjectRegistry<IResolver, NotifyOnDestructionResolverDecorator>> registry_;
};

}  // namespace network
}  // namespace tavrin
