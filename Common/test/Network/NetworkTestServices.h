/*
 * Wires up the object graph that network tests need to create servers and resolvers, with real
 * factories everywhere except for the sockets, which come from a fake factory. The threading,
 * future, disposable and event factories are inherited from the base; the members here build on
 * them and on each other. CreateServerFactory then passes the finished set to a ServerFactory.
 * Members are initialised in the order they are declared, so one that uses another has to stay
 * below it.
 */
#pragma once

#include "Common/Environment/NotifyOnDestructionTimerDecoratorFactory.h"
#include "Common/Environment/TimerFactory.h"
#include "Common/Environment/TimerManagerFactory.h"
#include "Common/Event/SingleRegistrationEventHandlerFactory.h"
#include "Common/Logging/Logger.h"
#include "Common/Network/AcceptorManagerFactory.h"
#include "Common/Network/ConnectionManagerFactory.h"
#include "Common/Network/NotifyOnDestructionAcceptorDecoratorFactory.h"
#include "Common/Network/NotifyOnDestructionResolverDecoratorFactory.h"
#include "Common/Network/NotifyOnDestructionSocketDecoratorFactory.h"
#include "Common/Network/ResolverManagerFactory.h"
#include "Common/Network/ServerFactory.h"
#include "Common/Threading/StrandFactory.h"
#include "CommonTest/CapturedWarnings.h"
#include "CommonTest/ThreadingTestServices.h"
#include "NetworkTestFakes.h"

#include <memory>

namespace tavrin {
namespace network {
namespace test {

using tavrin::test::UnthrottledWarnings;

// The factories a server is built from, as the core object factory makes them, over a fake socket
// factory.
struct NetworkTestServices : tavrin::test::ThreadingTestServices {
    std::shared_ptr<logging::Logger> logger = std::make_shared<logging::Logger>("NetworkTest", boost::none, false);
    // Kept under its concrete type so that a test can set its mode and read its counters while
    // servers are using it.
    std::shared_ptr<fakes::FakeSocketFactory> socketFactory =
        std::make_shared<fakes::FakeSocketFactory>(eventHandlerFactory);
    // Has to precede connectionManagerFactory, whose socket decorator factory takes it.
    std::shared_ptr<const event::SingleRegistrationEventHandlerFactory> singleRegistrationEventHandlerFactory =
        std::make_shared<const event::SingleRegistrationEventHandlerFactory>(disposableFactory);
    // The event handler factory is held as a pointer to const, while this constructor takes a
    // non-const one; the cast bridges the two and still shares the same object.
    std::shared_ptr<environment::TimerManagerFactory> timerManagerFactory =
        std::make_shared<environment::TimerManagerFactory>(
            futureFactory, std::make_shared<environment::NotifyOnDestructionTimerDecoratorFactory>(futureFactory),
            std::const_pointer_cast<event::EventHandlerFactory>(eventHandlerFactory));
    std::shared_ptr<ConnectionManagerFactory> connectionManagerFactory = std::make_shared<ConnectionManagerFactory>(
        futureFactory,
        std::make_shared<NotifyOnDestructionSocketDecoratorFactory>(futureFactory, eventHandlerFactory,
                                                                    singleRegistrationEventHandlerFactory),
        eventHandlerFactory);
    std::shared_ptr<ResolverManagerFactory> resolverManagerFactory = std::make_shared<ResolverManagerFactory>(
        futureFactory,
        std::make_shared<NotifyOnDestructionResolverDecoratorFactory>(futureFactory, eventHandlerFactory),
        eventHandlerFactory);
    std::shared_ptr<AcceptorManagerFactory> acceptorManagerFactory = std::make_shared<AcceptorManagerFactory>(
        futureFactory,
        std::make_shared<NotifyOnDestructionAcceptorDecoratorFactory>(futureFactory, eventHandlerFactory),
        eventHandlerFactory);
    // Takes the logger declared above, and is itself needed by timerFactory below.
    std::shared_ptr<const threading::StrandFactory> strandFactory =
        std::make_shared<const threading::StrandFactory>(threadFactory, logger);
    std::shared_ptr<const environment::TimerFactory> timerFactory =
        std::make_shared<const environment::TimerFactory>(strandFactory, threadFactory, disposableFactory);

    // Each call makes a new ServerFactory over the same shared members, so a mode set on
    // socketFactory applies to the servers of all of them. The factories are shared by pointer and
    // may outlive this struct.
    std::shared_ptr<ServerFactory> CreateServerFactory(bool handleTerminationSignals = false) const {
        return std::make_shared<ServerFactory>(1, threadFactory, futureFactory, socketFactory, timerManagerFactory,
                                               connectionManagerFactory, resolverManagerFactory, acceptorManagerFactory,
                                               disposableFactory, eventHandlerFactory, logger,
                                               handleTerminationSignals);
    }
};

}  // namespace test
}  // namespace network
}  // namespace tavrin
