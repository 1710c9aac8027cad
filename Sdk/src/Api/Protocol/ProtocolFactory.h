/*
 * Declares the factory that holds the services and settings common to all protocol objects and
 * builds one object per CreateProtocol call. Everything is supplied once, to the constructor;
 * after that a call needs only the connection info.
 */
#pragma once

#include "Api/Protocol/IProtocolFactory.h"
#include "Api/Protocol/ProtocolSettings.h"

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Environment/ITimeProvider.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Common/Logging/Logger.h"
#include "Common/Network/BackoffDelayCalculator.h"
#include "Common/Network/ITimerFactory.h"
#include "Common/OS/Event/IApplicationStatusChangeNotifier.h"
#include "Common/Observable/ObservableFactory.h"
#include "Common/Threading/IDispatcherFactory.h"

namespace tavrin {
namespace sdk {
namespace api {
namespace protocol {

// Builds each protocol object with a dispatcher of its own, "Protocol-DispatchQueue" (two waiting tasks
// at most, more are refused), delayed on the given timers.
class ProtocolFactory : public IProtocolFactory {
public:
    // Applies to each protocol's own queue and not to all of them together: two protocols can have
    // four tasks waiting between them. Code that posts tasks must expect a refusal.
    static constexpr size_t kDispatcherCapacity = 2;
    static constexpr const char* kDispatcherName = "Protocol-DispatchQueue";

    // Settings come last so that callers content with the defaults can leave them out.
    ProtocolFactory(std::shared_ptr<const network::BackoffDelayCalculator> backoffDelayCalculator,
                    std::shared_ptr<const environment::ITimeProvider> timeProvider,
                    std::shared_ptr<const event::EventHandlerFactory> eventHandlerFactory,
                    std::shared_ptr<const disposable::DisposableFactory> disposableFactory,
                    std::shared_ptr<const threading::IDispatcherFactory> dispatcherFactory,
                    std::shared_ptr<const os::event::IApplicationStatusChangeNotifier> applicationStatusChangeNotifier,
                    std::shared_ptr<const observable::ObservableFactory> observableFactory,
                    std::shared_ptr<network::ITimerFactory> timerFactory, std::shared_ptr<logging::Logger> logger,
                    ProtocolSettings settings = ProtocolSettings());

    // Const because building a protocol changes no member. The caller gets the interface and
    // shares ownership of the new object.
    std::shared_ptr<IProtocol> CreateProtocol(const tavrin::sdk::api::protocol::KovraInfo& info) const override;

private:
    // These members are const, so concurrent CreateProtocol calls can read them without a lock. It
    // also means that a factory cannot be assigned to.
    const std::shared_ptr<const network::BackoffDelayCalculator> backoffDelayCalculator_;
    const std::shared_ptr<const environment::ITimeProvider> timeProvider_;
    const std::shared_ptr<const event::EventHandlerFactory> eventHandlerFactory_;
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    const std::shared_ptr<const threading::IDispatcherFactory> dispatcherFactory_;
    const std::shared_ptr<const os::event::IApplicationStatusChangeNotifier> applicationStatusChangeNotifier_;
    const std::shared_ptr<const observable::ObservableFactory> observableFactory_;
    const std::shared_ptr<network::ITimerFactory> timerFactory_;
    const std::shared_ptr<logging::Logger> logger_;
    // Each protocol keeps its own copy, so different settings call for another factory and leave
    // existing protocols as they are.
    const ProtocolSettings settings_;
};

}  // namespace protocol
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
