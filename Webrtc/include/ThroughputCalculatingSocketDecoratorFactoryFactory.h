/*
 * Lets code that knows only the ISocketDecoratorFactoryFactory interface obtain a
 * throughput-calculating factory around an inner one.
 */
#pragma once

#include "Common/Network/ISocketDecoratorFactoryFactory.h"

namespace tavrin {
namespace webrtc {

// Makes a new throughput-calculating socket factory on every call.
class ThroughputCalculatingSocketDecoratorFactoryFactory final : public network::ISocketDecoratorFactoryFactory {
public:
    // Takes the same six arguments, in the same order, as the constructor of
    // ThroughputCalculatingSocketDecoratorFactory, and the class adds no fields in which one call
    // could affect another.
    std::shared_ptr<network::ISocketFactory> CreateSocketFactory(
        const std::string& name, const std::set<network::ProtocolType>& protocols,
        const std::shared_ptr<environment::ITimeProvider>& timeProvider, const std::shared_ptr<logging::Logger>& logger,
        const std::shared_ptr<const network::ISocketFactory>& innerFactory,
        const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory) const override;
};

}  // namespace webrtc
}  // namespace tavrin
