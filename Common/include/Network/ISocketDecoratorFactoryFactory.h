#pragma once

#include "Common/Network/ISocketFactory.h"
#include "Common/Network/ProtocolType.h"

#include <memory>
#include <set>
#include <string>

namespace tavrin {
namespace environment {
class ITimeProvider;
}  // namespace environment
namespace event {
class EventHandlerFactory;
}  // namespace event
namespace logging {
class Logger;
}  // namespace logging

namespace network {

// Makes socket factories that decorate the sockets of an inner factory for the protocols named; the
// name tells the factories apart in what they log.
class ISocketDecoratorFactoryFactory {
public:
    virtual ~ISocketDecoratorFactoryFactory() = default;

    virtual std::shared_ptr<ISocketFactory> CreateSocketFactory(
        const std::string& name, const std::set<ProtocolType>& protocols,
        const std::shared_ptr<environment::ITimeProvider>& timeProvider, const std::shared_ptr<logging::Logger>& logger,
        const std::shared_ptr<const ISocketFactory>& innerFactory,
        const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory) const = 0;
};

}  // namespace network
}  // namespace tavrin
