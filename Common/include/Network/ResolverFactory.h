#pragma once

#include "Common/Network/IHostNameLookup.h"

#include <functional>
#include <memory>

namespace tavrin {
namespace disposable {
class DisposableFactory;
}
namespace environment {
class IoService;
class TimerFactory;
class TimerManagerFactory;
}  // namespace environment
namespace event {
class EventHandlerFactory;
}
namespace threading {
class StrandFactory;
class ThreadFactory;
}  // namespace threading

namespace network {

class IResolver;

// Makes resolvers, each with a strand and a timer manager of its own.
class ResolverFactory {
public:
    using HostNameLookupFactoryType =
        std::function<std::unique_ptr<IHostNameLookup>(const std::shared_ptr<environment::IoService>& ioService)>;

    // Without a lookup factory the resolvers use the system resolver.
    ResolverFactory(const std::shared_ptr<const environment::TimerFactory>& timerFactory,
                    const std::shared_ptr<const environment::TimerManagerFactory>& timerManagerFactory,
                    const std::shared_ptr<const threading::StrandFactory>& strandFactory,
                    const std::shared_ptr<threading::ThreadFactory>& threadFactory,
                    const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
                    const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
                    HostNameLookupFactoryType hostNameLookupFactory = nullptr);

    std::shared_ptr<IResolver> CreateResolver(const std::shared_ptr<environment::IoService>& ioService) const;

private:
    const std::shared_ptr<const environment::TimerFactory> timerFactory_;
    const std::shared_ptr<const environment::TimerManagerFactory> timerManagerFactory_;
    const std::shared_ptr<const threading::StrandFactory> strandFactory_;
    const std::shared_ptr<threading::ThreadFactory> threadFactory_;
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    const std::shared_ptr<const event::EventHandlerFactory> eventHandlerFactory_;
    const HostNameLookupFactoryType hostNameLookupFactory_;
};

}  // namespace network
}  // namespace tavrin
