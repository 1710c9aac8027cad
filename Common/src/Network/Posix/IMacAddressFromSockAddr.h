#pragma once

#include <cstddef>

#include <sys/socket.h>

namespace tavrin {
namespace network {
namespace posix {

// Recognises the platform's link-level socket addresses and finds their address bytes.
class IMacAddressFromSockAddr {
public:
    virtual ~IMacAddressFromSockAddr() = default;

    virtual bool IsMacAddress(const sockaddr& address) const = 0;
    // The number of link-layer address bytes at *bytes; 0 when the address carries none.
    virtual size_t RetrieveMacAddress(const sockaddr& address, const unsigned char** bytes) const = 0;
};

}  // namespace posix
}  // namespace network
}  // namespace tavrin
