#pragma once

#include "Network/Posix/IMacAddressFromSockAddr.h"

namespace tavrin {
namespace network {
namespace apple {

// The platform's link-level address reader. On Linux the interface list carries link-layer addresses
// as packet socket addresses (AF_PACKET, sockaddr_ll); only the bytes the kernel filled are read.
class AppleMacAddressFromSockAddr final : public posix::IMacAddressFromSockAddr {
public:
    bool IsMacAddress(const sockaddr& address) const override;
    size_t RetrieveMacAddress(const sockaddr& address, const unsigned char** bytes) const override;
};

}  // namespace apple
}  // namespace network
}  // namespace tavrin
