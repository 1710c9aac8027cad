#include "Network/AcceptorManager.h"

#include "Common/Network/NotifyOnDestructionAcceptorDecoratorFactory.h"

#include <vector>

namespace tavrin {
namespace network {

AcceptorManager::AcceptorManager(const std::shared_ptr<threading::FutureFactory>& futureFactory,
                                 const std::shared_ptr<NotifyOnDestructionAcceptorDecoratorFactory>& decoratorFactory,
                                 const std::shared_ptr<logging::Logger>& logger)
    : decoratorFactory_(decoratorFactory),
      registry_(std::make_shared<DecoratedObjectRegistry<IAcceptor, NotifyOnDestructionAcceptorDecorator>>(
          futureFactory, logger, "acceptor", "Acceptor was closed on acceptor [")) {}

bool AcceptorManager::TryRegisterAcceptor(const std::shared_ptr<IAcceptor>& acceptor,
                                          std::shared_ptr<IAcceptor>* decoratedAcceptor) {
    return registry_->TryRegister(
        acceptor,
        [this](const std::shared_ptr<IAcceptor>& wrapped) {
            return decoratorFactory_->CreateNotifyOnDestructionAcceptorDecorator(wrapped);
        },
        decoratedAcceptor);
}

void AcceptorManager::CloseAll() {
    registry_->CloseAll();
}

std::shared_ptr<threading::IFuture<void>> AcceptorManager::GetAllDestructionFutures() const {
    std::vector<std::shared_ptr<threading::IFuture<void>>> futures;
    registry_->CollectDecoratorFutures(&futures);
    return registry_->Aggregate(futures);
}

}  // namespace network
}  // namespace tavrin
