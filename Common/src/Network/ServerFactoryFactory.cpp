/*
 * Keeps the collaborators that do not change between server factories and supplies them whenever a
 * ServerFactory is wanted. A caller of CreateServerFactory adds just the thread count, the logger
 * and the signal setting. Control then passes on in two steps: the ServerFactory made here stores
 * the same shared objects, and its own CreateServer later builds the servers from them.
 */
#include "Common/Network/ServerFactoryFactory.h"

#include "Common/Network/ServerFactory.h"

namespace tavrin {
namespace network {

// Stores shared pointers without calling into the objects, so construction has no effect on
// threads, sockets or timers.
ServerFactoryFactory::ServerFactoryFactory(
    const std::shared_ptr<const threading::IoServiceBasedDispatcherFactory>& ioServiceBasedDispatcherFactory,
    const std::shared_ptr<threading::ThreadFactory>& threadFactory,
    const std::shared_ptr<threading::FutureFactory>& futureFactory,
    const std::shared_ptr<ISocketFactory>& socketFactory,
    const std::shared_ptr<environment::TimerManagerFactory>& timerManagerFactory,
    const std::shared_ptr<ConnectionManagerFactory>& connectionManagerFactory,
    const std::shared_ptr<ResolverManagerFactory>& resolverManagerFactory,
    const std::shared_ptr<AcceptorManagerFactory>& acceptorManagerFactory,
    const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
    const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
    const std::shared_ptr<const event::SingleRegistrationEventHandlerFactory>& singleRegistrationEventHandlerFactory)
    : ioServiceBasedDispatcherFactory_(ioServiceBasedDispatcherFactory),
      threadFactory_(threadFactory),
      futureFactory_(futureFactory),
      socketFactory_(socketFactory),
      timerManagerFactory_(timerManagerFactory),
      connectionManagerFactory_(connectionManagerFactory),
      resolverManagerFactory_(resolverManagerFactory),
      acceptorManagerFactory_(acceptorManagerFactory),
      disposableFactory_(disposableFactory),
      eventHandlerFactory_(eventHandlerFactory),
      singleRegistrationEventHandlerFactory_(singleRegistrationEventHandlerFactory) {}

// Each call returns an independent ServerFactory, and this object keeps no reference to it. Two
// calls with thread counts 1 and 4 give factories that differ in that number but use the same
// socket, thread and manager factories. The method is const and changes no member.
std::shared_ptr<ServerFactory> ServerFactoryFactory::CreateServerFactory(uint64_t threadCount,
                                                                         const std::shared_ptr<logging::Logger>& logger,
                                                                         bool handleTerminationSignals) const {
    return std::make_shared<ServerFactory>(threadCount, threadFactory_, futureFactory_, socketFactory_,
                                           timerManagerFactory_, connectionManagerFactory_, resolverManagerFactory_,
                                           acceptorManagerFactory_, disposableFactory_, eventHandlerFactory_, logger,
                                           handleTerminationSignals);
}

}  // namespace network
}  // namespace tavrin
