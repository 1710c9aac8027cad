#pragma once

#include <cstdint>
#include <memory>

namespace tavrin {
namespace disposable {
class DisposableFactory;
}
namespace environment {
class TimerManagerFactory;
}
namespace event {
class EventHandlerFactory;
class SingleRegistrationEventHandlerFactory;
}  // namespace event
namespace logging {
class Logger;
}
namespace threading {
class FutureFactory;
class IoServiceBasedDispatcherFactory;
class ThreadFactory;
}  // namespace threading

namespace network {

class AcceptorManagerFactory;
class ConnectionManagerFactory;
class ISocketFactory;
class ResolverManagerFactory;
class ServerFactory;

// Holds what every server factory needs, so that factories of different thread counts and loggers
// come from one set of collaborators.
class ServerFactoryFactory {
public:
    ServerFactoryFactory(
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
        const std::shared_ptr<const event::SingleRegistrationEventHandlerFactory>&
            singleRegistrationEventHandlerFactory);

    // handleTerminationSignals is the context's process signal handling option.
    std::shared_ptr<ServerFactory> CreateServerFactory(uint64_t threadCount,
                                                       const std::shared_ptr<logging::Logger>& logger,
                                                       bool handleTerminationSignals) const;

private:
    const std::shared_ptr<const threading::IoServiceBasedDispatcherFactory> ioServiceBasedDispatcherFactory_;
    const std::shared_ptr<threading::ThreadFactory> threadFactory_;
    const std::shared_ptr<threading::FutureFactory> futureFactory_;
    const std::shared_ptr<ISocketFactory> socketFactory_;
    const std::shared_ptr<environment::TimerManagerFactory> timerManagerFactory_;
    const std::shared_ptr<ConnectionManagerFactory> connectionManagerFactory_;
    const std::shared_ptr<ResolverManagerFactory> resolverManagerFactory_;
    const std::shared_ptr<AcceptorManagerFactory> acceptorManagerFactory_;
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    const std::shared_ptr<const event::EventHandlerFactory> eventHandlerFactory_;
    const std::shared_ptr<const event::SingleRegistrationEventHandlerFactory> singleRegistrationEventHandlerFactory_;
};

}  // namespace network
}  // namespace tavrin
