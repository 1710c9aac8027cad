#include "Network/MulticastInterfaceSelector.h"

namespace tavrin {
namespace network {

std::optional<Poco::Net::NetworkInterface> MulticastInterfaceSelector::TryFindFirstEligibleInterface(
    const Poco::Net::IPAddress& groupAddress) {
    const bool ipv4 = groupAddress.family() == Poco::Net::IPAddress::IPv4;
    // Keyed by interface index, so in ascending index.
    const Poco::Net::NetworkInterface::Map interfaces = Poco::Net::NetworkInterface::map(true, true);
    for (const auto& [index, candidate] : interfaces) {
        if (candidate.isLoopback() || candidate.isPointToPoint()) {
            continue;
        }
        if (ipv4 ? !candidate.supportsIPv4() : !candidate.supportsIPv6()) {
            continue;
        }
        const Poco::Net::IPAddress first =
            candidate.firstAddress(ipv4 ? Poco::Net::IPAddress::IPv4 : Poco::Net::IPAddress::IPv6);
        if (first.isUnicast()) {
            return candidate;
        }
    }
    return std::nullopt;
}

}  // namespace network
}  // namespace tavrin
