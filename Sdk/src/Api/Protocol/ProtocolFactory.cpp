/*
 * Passes one set of shared services to every protocol object it builds. The constructor only
 * stores the services, and CreateProtocol adds what must not be shared, a new dispatcher for each
 * object.
 */
#include "Api/Protocol/ProtocolFactory.h"

#include "Api/Protocol/Protocol.h"

#include "Common/Threading/ProducerConsumerOverflowPolicy.h"

namespace tavrin {
namespace sdk {
namespace api {
namespace protocol {

// The pointers are taken by value and moved into the members, so the parameters are empty
// afterwards; code added to the body must use the members.
ProtocolFactory::ProtocolFactory(
    std::shared_ptr<const network::BackoffDelayCalculator> backoffDelayCalculator,
    std::shared_ptr<const environment::ITimeProvider> timeProvider,
    std::shared_ptr<const event::EventHandlerFactory> eventHandlerFactory,
    std::shared_ptr<const disposable::DisposableFactory> disposableFactory,
    std::shared_ptr<const threading::IDispatcherFactory> dispatcherFactory,
    std::shared_ptr<const os::event::IApplicationStatusChangeNotifier> applicationStatusChangeNotifier,
    std::shared_ptr<const observable::ObservableFactory> observableFactory,
    std::shared_ptr<network::ITimerFactory> timerFactory, std::shared_ptr<logging::Logger> logger,
    ProtocolSettings settings)
    : backoffDelayCalculator_(std::move(backoffDelayCalculator)),
      timeProvider_(std::move(timeProvider)),
      eventHandlerFactory_(std::move(eventHandlerFactory)),
      disposableFactory_(std::move(disposableFactory)),
      dispatcherFactory_(std::move(dispatcherFactory)),
      applicationStatusChangeNotifier_(std::move(applicationStatusChangeNotifier)),
      observableFactory_(std::move(observableFactory)),
      timerFactory_(std::move(timerFactory)),
      logger_(std::move(logger)),
      settings_(settings) {}

// Can be called repeatedly: the stored services are passed on as copies of the pointers, never
// moved out.
std::shared_ptr<IProtocol> ProtocolFactory::CreateProtocol(const tavrin::sdk::api::protocol::KovraInfo& info) const {
    // Made anew on each call, so a busy protocol cannot fill another one's queue. With two tasks
    // waiting, a third is refused.
    const auto dispatcher = dispatcherFactory_->CreateProducerConsumerBasedDispatcher(
        kDispatcherCapacity, kDispatcherName, threading::ProducerConsumerOverflowPolicy::Fail, false);
    // The protocol receives the wrapper that can delay tasks, which its deadlines and back-off
    // need, not the plain dispatcher.
    return Protocol::CreateProtocol(info, backoffDelayCalculator_, timeProvider_, eventHandlerFactory_,
                                    disposableFactory_,
                                    dispatcherFactory_->CreateDispatcherWithDelay(dispatcher, timerFactory_),
                                    applicationStatusChangeNotifier_, observableFactory_, logger_, settings_);
}

}  // namespace protocol
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
