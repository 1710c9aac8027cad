/*
 * Builds servers from a fixed set of shared collaborators. The constructor only stores what it is
 * given; CreateServer then makes the strand, acceptor, timer, resolver and work helpers anew on
 * each call and passes them to a Server together with the stored factories. Servers from one
 * ServerFactory therefore share the stored objects and settings but not those helpers. The server
 * is returned without being started, so the caller has to call Start on it.
 */
#include "Common/Network/ServerFactory.h"

#include "Common/Environment/TimerFactory.h"
#include "Common/Environment/TimerManagerFactory.h"
#include "Common/Environment/WorkFactory.h"
#include "Common/Network/AcceptorFactory.h"
#include "Common/Network/ResolverFactory.h"
#include "Common/Threading/StrandFactory.h"
#include "Network/Server.h"

namespace tavrin {
namespace network {

// Keeps shared ownership of the collaborators, so they live at least as long as this factory.
// Thread count and signal handling are fixed here and apply alike to each server created later.
ServerFactory::ServerFactory(uint64_t threadCount, const std::shared_ptr<threading::ThreadFactory>& threadFactory,
                             const std::shared_ptr<threading::FutureFactory>& futureFactory,
                             const std::shared_ptr<ISocketFactory>& socketFactory,
                             const std::shared_ptr<environment::TimerManagerFactory>& timerManagerFactory,
                             const std::shared_ptr<ConnectionManagerFactory>& connectionManagerFactory,
                             const std::shared_ptr<ResolverManagerFactory>& resolverManagerFactory,
                             const std::shared_ptr<AcceptorManagerFactory>& acceptorManagerFactory,
                             const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
                             const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
                             const std::shared_ptr<logging::Logger>& logger, bool handleTerminationSignals)
    : threadCount_(threadCount),
      threadFactory_(threadFactory),
      futureFactory_(futureFactory),
      socketFactory_(socketFactory),
      timerManagerFactory_(timerManagerFactory),
      connectionManagerFactory_(connectionManagerFactory),
      resolverManagerFactory_(resolverManagerFactory),
      acceptorManagerFactory_(acceptorManagerFactory),
      disposableFactory_(disposableFactory),
      eventHandlerFactory_(eventHandlerFactory),
      logger_(logger),
      handleTerminationSignals_(handleTerminationSignals) {}

// The tag is handed on as it comes, including when it is empty. A caller that relies on
// GetDispatcherTag of the result should therefore pass one.
std::shared_ptr<IServer> ServerFactory::CreateServer(const boost::optional<IServer::DispatcherTagType>& tag) const {
    // Made first because the acceptor, timer and resolver factories below all take it; within one
    // server they share this single strand factory.
    auto strandFactory = std::make_shared<const threading::StrandFactory>(threadFactory_, logger_);
    auto acceptorFactory = std::make_shared<AcceptorFactory>(socketFactory_, strandFactory, threadFactory_,
                                                             disposableFactory_, eventHandlerFactory_);
    auto timerFactory =
        std::make_shared<const environment::TimerFactory>(strandFactory, threadFactory_, disposableFactory_);
    // This timer manager belongs to the new server alone. The factory that made it is also passed
    // to the resolver factory below, separately from this instance.
    auto timerManager = timerManagerFactory_->CreateTimerManager(logger_);
    // Needs timerFactory, so it has to come after it.
    auto resolverFactory = std::make_shared<ResolverFactory>(timerFactory, timerManagerFactory_, strandFactory,
                                                             threadFactory_, disposableFactory_, eventHandlerFactory_);
    auto workFactory = std::make_shared<const environment::WorkFactory>();
    return std::make_shared<Server>(tag, threadCount_, timerFactory, timerManager, acceptorFactory, resolverFactory,
                                    workFactory, socketFactory_, connectionManagerFactory_, resolverManagerFactory_,
                                    acceptorManagerFactory_, threadFactory_, futureFactory_, eventHandlerFactory_,
                                    logger_, handleTerminationSignals_);
}

}  // namespace network
}  // namespace tavrin
