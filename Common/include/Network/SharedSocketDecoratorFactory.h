#pragma once

#include <memory>

namespace tavrin {
namespace disposable {
class DisposableFactory;
}
namespace event {
class EventHandlerFactory;
}
namespace logging {
class Logger;
}
namespace threading {
class FutureFactory;
}

namespace network {

class ISharedSocketProxy;
class SharedSocketDecorator;

// Makes the decorator through which one sharer uses a shared socket proxy.
class SharedSocketDecoratorFactory {
public:
    SharedSocketDecoratorFactory(const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
                                 const std::shared_ptr<const threading::FutureFactory>& futureFactory,
                                 const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
                                 const std::shared_ptr<logging::Logger>& logger);

    std::shared_ptr<SharedSocketDecorator> CreateSharedSocketDecorator(
        const std::shared_ptr<ISharedSocketProxy>& proxy) const;

private:
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    const std::shared_ptr<const threading::FutureFactory> futureFactory_;
    const std::shared_ptr<const event::EventHandlerFactory> eventHandlerFactory_;
    const std::shared_ptr<logging::Logger> logger_;
};

}  // namespace network
}  // namespace tavrin
