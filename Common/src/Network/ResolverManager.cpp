/*
 * Keeps track of resolvers through a shared registry, which wraps each resolver it accepts in a
 * decorator made by the decorator factory. Closing and waiting are separate steps: CloseAll asks
 * the registry to close, and GetAllDestructionFutures gives the caller something to wait on.
 */
#include "Network/ResolverManager.h"

#include "Common/Network/NotifyOnDestructionResolverDecoratorFactory.h"

#include <vector>

namespace tavrin {
namespace network {

ResolverManager::ResolverManager(const std::shared_ptr<threading::FutureFactory>& futureFactory,
                                 const std::shared_ptr<NotifyOnDestructionResolverDecoratorFactory>& decoratorFactory,
                                 const std::shared_ptr<logging::Logger>& logger)
    : decoratorFactory_(decoratorFactory),
      registry_(std::make_shared<DecoratedObjectRegistry<IResolver, NotifyOnDestructionResolverDecorator>>(
          futureFactory, logger, "resolver", "Resolver was closed on resolver [")) {}

bool ResolverManager::TryRegisterResolver(const std::shared_ptr<IResolver>& resolver,
                                          std::shared_ptr<IResolver>* decoratedResolver) {
    return registry_->TryRegister(
        resolver,
        [this](const std::shared_ptr<IResolver>& wrapped) {
            // The registry receives the wrapping step as a callback, which keeps the registry
            // independent of the decorator's own factory.
            return decoratorFactory_->CreateNotifyOnDestructionResolverDecorator(wrapped);
        },
        decoratedResolver);
}

void ResolverManager::CloseAll() {
    registry_->CloseAll();
}

std::shared_ptr<threading::IFuture<void>> ResolverManager::GetAllDestructionFutures() const {
    // Two sets of futures are gathered, those of the decorators and those of the resolvers, so the
    // result covers both layers. The list is built anew on each call and does not pick up
    // resolvers registered afterwards.
    std::vector<std::shared_ptr<threading::IFuture<void>>> futures;
    registry_->CollectDecoratorFutures(&futures);
    registry_->VisitObjects([&futures](const std::shared_ptr<IResolver>& resolver) {
        futures.push_back(resolver->GetDestructionFuture());
    });
    return registry_->Aggregate(futures);
}

}  // namespace network
}  // namespace tavrin
