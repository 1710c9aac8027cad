#pragma once

#include "Common/Network/IpAddress.h"
#include "Common/Network/Port.h"

#include <memory>
#include <ostream>

namespace tavrin {
namespace network {

// An address and a port, as the target of datagrams. Immutable; shared by pointer.
class IpAddressPortPair {
public:
    IpAddressPortPair(const std::shared_ptr<const IpAddress>& address, Port port) : address_(address), port_(port) {}

    const std::shared_ptr<const IpAddress>& GetIpAddress() const { return address_; }
    Port GetPort() const { return port_; }

private:
    const std::shared_ptr<const IpAddress> address_;
    const Port port_;
};

inline std::ostream& operator<<(std::ostream& stream, const IpAddressPortPair& pair) {
    return stream << pair.GetIpAddress()->ToString() << ":" << pair.GetPort().GetValue();
}

}  // namespace network
}  // namespace tavrin
