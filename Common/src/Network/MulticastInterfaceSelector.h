#pragma once

#include <optional>

#include <Poco/Net/IPAddress.h>
#include <Poco/Net/NetworkInterface.h>

namespace tavrin {
namespace network {

// Chooses the interface on which to join a multicast group when none is named.
class MulticastInterfaceSelector {
public:
    // The first interface, in ascending index, that is up, has an address, is neither loopback nor
    // point-to-point, and whose first address of the group's family is unicast; empty when none
    // qualifies. The networking library's errors (Poco::Exception) reach the caller.
    static std::optional<Poco::Net::NetworkInterface> TryFindFirstEligibleInterface(
        const Poco::Net::IPAddress& groupAddress);
};

}  // namespace network
}  // namespace tavrin
