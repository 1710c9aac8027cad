#pragma once

#include "Common/Network/IAcceptor.h"
#include "Common/Threading/IFuture.h"
#include "Network/DecoratedObjectRegistry.h"
#include "Network/NotifyOnDestructionAcceptorDecorator.h"

#include <memory>

namespace tavrin {
namespace logging {
class Logger;
}
namespace threading {
class FutureFactory;
}

namespace network {

class NotifyOnDestructionAcceptorDecoratorFactory;

// The acceptors of one server: registered ones are handed out decorated, closed together by CloseAll,
// and awaited through GetAllDestructionFutures.
class AcceptorManager {
public:
    AcceptorManager(const std::shared_ptr<threading::FutureFactory>& futureFactory,
                    const std::shared_ptr<NotifyOnDestructionAcceptorDecoratorFactory>& decoratorFactory,
                    const std::shared_ptr<logging::Logger>& logger);

    // *decoratedAcceptor is written only on success.
    bool TryRegisterAcceptor(const std::shared_ptr<IAcceptor>& acceptor, std::shared_ptr<IAcceptor>* decoratedAcceptor);
    void CloseAll();
    std::shared_ptr<threading::IFuture<void>> GetAllDestructionFutures() const;

private:
    const std::shared_ptr<NotifyOnDestructionAcceptorDecoratorFactory> decoratorFactory_;
    const std::shared_ptr<DecoratedObjectRegistry<IAcceptor, NotifyOnDestructionAcceptorDecorator>> registry_;
};

}  // namespace network
}  // namespace tavrin
