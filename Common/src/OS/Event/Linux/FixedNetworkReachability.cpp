/*
 * Answers reachability queries from two values worked out once in the constructor, so nothing
 * changes afterwards and no lock is needed. The flags and the technology name are chosen so that
 * NetworkConnectionStatus can turn them back into a connection type.
 */
#include "OS/Event/Linux/FixedNetworkReachability.h"

namespace tavrin {
namespace os {
namespace event {
namespace linux {

namespace {

// A technology name that maps back to each cellular generation.
const char* TechnologyFor(network::NetworkConnectionType type) {
    // Cellular_4G gives the LTE name, which NetworkConnectionStatus maps back to Cellular_4G. The
    // names must match its table exactly.
    switch (type) {
        case network::NetworkConnectionType::Cellular_2G:
            return "CTRadioAccessTechnologyEdge";
        case network::NetworkConnectionType::Cellular_3G:
            return "CTRadioAccessTechnologyWCDMA";
        case network::NetworkConnectionType::Cellular_4G:
            return "CTRadioAccessTechnologyLTE";
        case network::NetworkConnectionType::Cellular_5G:
            return "CTRadioAccessTechnologyNR";
        default:
            return nullptr;
    }
}

uint32_t FlagsFor(network::NetworkConnectionType type) {
    // The flags cannot express every type: Wired comes back as WiFi, and Unknown as NotConnected.
    switch (type) {
        case network::NetworkConnectionType::Unknown:
        case network::NetworkConnectionType::NotConnected:
            return 0;
        case network::NetworkConnectionType::WiFi:
        case network::NetworkConnectionType::Wired:
            return INetworkReachability::kReachable;
        default:
            return INetworkReachability::kReachable | INetworkReachability::kIsWwan;
    }
}

}  // namespace

FixedNetworkReachability::FixedNetworkReachability(network::NetworkConnectionType type)
    : flags_(FlagsFor(type)), radioAccessTechnology_(TechnologyFor(type)) {}

bool FixedNetworkReachability::TryGetFlags(uint32_t* flags) {
    *flags = flags_;
    return true;
}

// Succeeds without storing the callback, since there is never a change to report.
bool FixedNetworkReachability::SetCallback(FlagsCallback) {
    return true;
}

bool FixedNetworkReachability::TryGetCurrentRadioAccessTechnology(std::string* name) {
    // Without a name, a WWAN link ends up as Cellular_Unknown.
    if (radioAccessTechnology_ == nullptr) {
        return false;
    }
    *name = radioAccessTechnology_;
    return true;
}

void FixedNetworkReachability::SetRadioAccessTechnologyObserver(std::function<void()>) {}

}  // namespace linux
}  // namespace event
}  // namespace os
}  // namespace tavrin
