/*
 * Creates the throughput-decorating socket factory from its parts and hands it out as a plain
 * socket factory, so callers depend on the interface alone.
 */
#include "Webrtc/ThroughputCalculatingSocketDecoratorFactoryFactory.h"

#include "Webrtc/ThroughputCalculatingSocketDecoratorFactory.h"

namespace tavrin {
namespace webrtc {

std::shared_ptr<network::ISocketFactory> ThroughputCalculatingSocketDecoratorFactoryFactory::CreateSocketFactory(
    const std::string& name, const std::set<network::ProtocolType>& protocols,
    const std::shared_ptr<environment::ITimeProvider>& timeProvider, const std::shared_ptr<logging::Logger>& logger,
    const std::shared_ptr<const network::ISocketFactory>& innerFactory,
    const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory) const {
    // Shared ownership is required here, not just convenient: the asynchronous creation methods of
    // the product call shared_from_this.
    return std::make_shared<ThroughputCalculatingSocketDecoratorFactory>(name, protocols, timeProvider, logger,
                                                                         innerFactory, eventHandlerFactory);
}

}  // namespace webrtc
}  // namespace tavrin
