#pragma once

#include "OS/Event/Linux/INetworkReachability.h"

#include <atomic>
#include <mutex>
#include <thread>

namespace tavrin {
namespace os {
namespace event {
namespace linux {

// Reachability from the kernel's routing tables: connected when a default route leaves through an
// interface that is up and running and not loopback; a route through a "wwan" interface counts as
// cellular, any other (wired included) as Wi-Fi. A thread named "NetworkConnectionStatus" watches
// link and route changes and reports each change of the flags.
class NetlinkNetworkReachability : public INetworkReachability {
public:
    static constexpr const char* kThreadName = "NetworkConnectionStatus";

    NetlinkNetworkReachability();
    ~NetlinkNetworkReachability() override;

    bool TryGetFlags(uint32_t* flags) override;
    bool SetCallback(FlagsCallback callback) override;
    // Linux tells no radio access technology.
    bool TryGetCurrentRadioAccessTechnology(std::string* name) override;
    void SetRadioAccessTechnologyObserver(std::function<void()> observer) override;

    // One reading of the routing tables.
    static bool TryReadFlags(uint32_t* flags);

private:
    bool StartWatching();
    void Watch();

    std::mutex mutex_;
    FlagsCallback callback_;
    int monitorSocket_ = -1;
    int wakeDescriptor_ = -1;
    std::thread thread_;
    std::atomic<bool> stopping_{false};
};

}  // namespace linux
}  // namespace event
}  // namespace os
}  // namespace tavrin
