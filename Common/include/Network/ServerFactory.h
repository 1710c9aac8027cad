#pragma once

#include "Common/Network/IServerFactory.h"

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
}
namespace logging {
class Logger;
}
namespace threading {
class FutureFactory;
class ThreadFactory;
}  // namespace threading

namespace network {

class AcceptorManagerFactory;
class ConnectionManagerFactory;
class ISocketFactory;
class ResolverManagerFactory;

// Builds complete servers, each with factories of its own; servers come back stopped. Whether they
// stop on SIGINT, SIGTERM and SIGQUIT follows the context's process signal handling option.
class ServerFactory : public IServerFactory {
public:
    ServerFactory(uint64_t threadCount, const std::shared_ptr<threading::ThreadFactory>& threadFactory,
                  const std::shared_ptr<threading::FutureFactory>& futureFactory,
                  const std::shared_ptr<ISocketFactory>& socketFactory,
                  const std::shared_ptr<environment::TimerManagerFactory>& timerManagerFactory,
                  const std::shared_ptr<ConnectionManagerFactory>& connectionManagerFactory,
                  const std::shared_ptr<ResolverManagerFactory>& resolverManagerFactory,
                  const std::shared_ptr<AcceptorManagerFactory>& acceptorManagerFactory,
                  const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
                  const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
                  const std::shared_ptr<logging::Logger>& logger, bool handleTerminationSignals);

    std::shared_ptr<IServer> CreateServer(const boost::optional<IServer::DispatcherTagType>& tag) const override;

private:
    const uint64_t threadCount_;
    const std::shared_ptr<threading::ThreadFactory> threadFactory_;
    const std::shared_ptr<threading::FutureFactory> futureFactory_;
    const std::shared_ptr<ISocketFactory> socketFactory_;
    const std::shared_ptr<environment::TimerManagerFactory> timerManagerFactory_;
    const std::shared_ptr<ConnectionManagerFactory> connectionManagerFactory_;
    const std::shared_ptr<ResolverManagerFactory> resolverManagerFactory_;
    const std::shared_ptr<AcceptorManagerFactory> acceptorManagerFactory_;
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    const std::shared_ptr<const event::EventHandlerFactory> eventHandlerFactory_;
    const std::shared_ptr<logging::Logger> logger_;
    const bool handleTerminationSignals_;
};

}  // namespace network
}  // namespace tavrin
