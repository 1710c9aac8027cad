#pragma once

#include "Common/OS/Event/IApplicationStatusChangeNotifierFactory.h"

#include <memory>

namespace tavrin {
namespace event {
class EventHandlerFactory;
}
namespace observable {
class ObservableFactory;
}
namespace threading {
class IDispatcher;
}

namespace os {
namespace event {
namespace linux {

class ApplicationEventSource;
class INetworkReachability;

class ApplicationStatusChangeNotifierFactory : public IApplicationStatusChangeNotifierFactory {
public:
    static constexpr const char* kLoggerName = "iOSEvents";
    // Names a connection type ("WiFi", "NotConnected", "Cellular_4G", ...) to report instead of
    // watching the host's routes: for headless hosts whose network the SDK should not judge.
    static constexpr const char* kNetworkConnectionTypeVariable = "TAVRIN_NETWORK_CONNECTION_TYPE";

    // The dispatcher runs work on the application's main thread. Without a source or reachability
    // the process-wide event source and the host's routing tables (or the variable above) are used.
    ApplicationStatusChangeNotifierFactory(
        const std::shared_ptr<threading::IDispatcher>& dispatcher,
        const std::shared_ptr<const tavrin::event::EventHandlerFactory>& eventHandlerFactory,
        const std::shared_ptr<const observable::ObservableFactory>& observableFactory,
        const std::shared_ptr<ApplicationEventSource>& source = nullptr,
        const std::shared_ptr<INetworkReachability>& reachability = nullptr);

    std::shared_ptr<IApplicationStatusChangeNotifier> Create() const override;

    static std::shared_ptr<INetworkReachability> CreateDefaultNetworkReachability();

private:
    std::shared_ptr<threading::IDispatcher> dispatcher_;
    std::shared_ptr<const tavrin::event::EventHandlerFactory> eventHandlerFactory_;
    std::shared_ptr<const observable::ObservableFactory> observableFactory_;
    std::shared_ptr<ApplicationEventSource> source_;
    std::shared_ptr<INetworkReachability> reachability_;
};

}  // namespace linux
}  // namespace event
}  // namespace os
}  // namespace tavrin
