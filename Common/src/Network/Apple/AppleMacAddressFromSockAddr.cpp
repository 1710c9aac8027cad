#include "Network/Apple/AppleMacAddressFromSockAddr.h"

#include <linux/if_packet.h>

namespace tavrin {
namespace network {
namespace apple {

bool AppleMacAddressFromSockAddr::IsMacAddress(const sockaddr& address) const {
    return address.sa_family == AF_PACKET;
}

size_t AppleMacAddressFromSockAddr::RetrieveMacAddress(const sockaddr& address, const unsigned char** bytes) const {
    const auto& linkAddress = reinterpret_cast<const sockaddr_ll&>(address);
    // Interfaces without a hardware address (tunnels) report a length of 0; lengths beyond the
    // structure's address field cannot be read through it.
    if (linkAddress.sll_halen == 0 || linkAddress.sll_halen > sizeof(linkAddress.sll_addr)) {
        return 0;
    }
    *bytes = linkAddress.sll_addr;
    return linkAddress.sll_halen;
}

}  // namespace apple
}  // namespace network
}  // namespace tavrin
