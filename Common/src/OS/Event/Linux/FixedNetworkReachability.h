#pragma once

#include "Common/Network/NetworkConnectionType.h"
#include "OS/Event/Linux/INetworkReachability.h"

namespace tavrin {
namespace os {
namespace event {
namespace linux {

// Reports one connection type for ever: for hosts whose network the SDK must not judge (a headless
// machine with loopback only, a test).
class FixedNetworkReachability : public INetworkReachability {
public:
    explicit FixedNetworkReachability(network::NetworkConnectionType type);

    bool TryGetFlags(uint32_t* flags) override;
    bool SetCallback(FlagsCallback callback) override;
    bool TryGetCurrentRadioAccessTechnology(std::string* name) override;
    void SetRadioAccessTechnologyObserver(std::function<void()> observer) override;

private:
    uint32_t flags_;
    const char* radioAccessTechnology_;
};

}  // namespace linux
}  // namespace event
}  // namespace os
}  // namespace tavrin
