#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace tavrin {
namespace os {
namespace event {
namespace linux {

// The platform's view of the network: reachability flags of the default route and, for a cellular
// link, the radio access technology. Implemented over netlink, or with a fixed answer.
class INetworkReachability {
public:
    // Reachable at all, and reached through a cellular (WWAN) interface.
    static constexpr uint32_t kReachable = 0x2;
    static constexpr uint32_t kIsWwan = 0x40000;

    using FlagsCallback = std::function<void(uint32_t flags)>;

    virtual ~INetworkReachability() = default;

    virtual bool TryGetFlags(uint32_t* flags) = 0;
    // The callback runs on the source's own thread after each change; an empty one stops the calls.
    // Once this returns, a callback that was replaced is no longer running.
    virtual bool SetCallback(FlagsCallback callback) = 0;
    virtual bool TryGetCurrentRadioAccessTechnology(std::string* name) = 0;
    // Called after each change of the radio access technology; an empty observer removes it.
    virtual void SetRadioAccessTechnologyObserver(std::function<void()> observer) = 0;
};

}  // namespace linux
}  // namespace event
}  // namespace os
}  // namespace tavrin
