#pragma once

#include "Common/Event/EventHandler.h"
#include "Common/Network/NetworkConnectionType.h"
#include "OS/Event/Linux/INetworkReachability.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace tavrin {
namespace event {
class EventHandlerFactory;
}
namespace logging {
class Logger;
}

namespace os {
namespace event {
namespace linux {

// Keeps the current network connection type from the platform's reachability flags and radio access
// technology, and raises an event on every change (on the thread that saw it).
class NetworkConnectionStatus : public std::enable_shared_from_this<NetworkConnectionStatus> {
public:
    using TypeChangedEventHandler = tavrin::event::EventHandler<network::NetworkConnectionType const&>;

    // Already holds the current type when it returns.
    static std::shared_ptr<NetworkConnectionStatus> CreateNetworkConnectionStatus(
        const std::shared_ptr<const tavrin::event::EventHandlerFactory>& eventHandlerFactory,
        const std::shared_ptr<logging::Logger>& logger, const std::shared_ptr<INetworkReachability>& reachability);

    NetworkConnectionStatus(const std::shared_ptr<const tavrin::event::EventHandlerFactory>& eventHandlerFactory,
                            const std::shared_ptr<logging::Logger>& logger,
                            const std::shared_ptr<INetworkReachability>& reachability);
    ~NetworkConnectionStatus();

    network::NetworkConnectionType GetType() const { return type_.load(); }
    const std::shared_ptr<TypeChangedEventHandler>& GetTypeChangedEventHandler() const { return typeChanged_; }

    void SetupRadioAccessTechnologyObserver();
    void RemoveRadioAccessTechnologyObserverIfSetup();
    uint32_t DetermineCurrentReachabilityFlags();
    void UpdateType(uint32_t flags);
    bool TryGetCurrentRadioAccessTechnology(std::string* name) const;
    void ReachabilityCallback(uint32_t flags);

private:
    void OnRadioAccessTechnologyDidChange();

    const std::shared_ptr<logging::Logger> logger_;
    std::atomic<network::NetworkConnectionType> type_{network::NetworkConnectionType::Unknown};
    const std::shared_ptr<TypeChangedEventHandler> typeChanged_;
    const std::shared_ptr<INetworkReachability> reachability_;
    mutable std::mutex mutex_;
    bool callbackRegistered_ = false;
    bool radioObserverSetUp_ = false;
};

}  // namespace linux
}  // namespace event
}  // namespace os
}  // namespace tavrin
