#pragma once

#include "Common/Network/IpAddress.h"
#include "Common/Network/Port.h"
#include "Common/Network/ProtocolType.h"
#include "Common/System/IPrintable.h"

#include <memory>
#include <string>

namespace tavrin {
namespace network {

// One side of a socket: address, port and protocol. Immutable; shared by pointer.
class IEndpoint : public system::IPrintable {
public:
    ~IEndpoint() override = default;

    virtual const std::shared_ptr<IpAddress>& GetIpAddress() const = 0;
    virtual const Port& GetPort() const = 0;
    virtual const ProtocolType& GetProtocol() const = 0;
    // "[udp]192.0.2.10:5000"; an IPv6 address is not bracketed.
    virtual std::string GetName() const = 0;
    // "192.0.2.10:5000"
    virtual std::string GetCompactName() const = 0;

    // Equal address values (family, bytes, IPv6 scope), ports and protocols; texts play no part.
    bool operator==(const IEndpoint& other) const {
        return GetIpAddress()->GetAddress() == other.GetIpAddress()->GetAddress() && GetPort() == other.GetPort() &&
               GetProtocol() == other.GetProtocol();
    }
    bool operator!=(const IEndpoint& other) const { return !(*this == other); }

    // Address first (IPv4 before IPv6, then bytes big-endian, then scope id), then port, then protocol.
    bool operator<(const IEndpoint& other) const {
        const auto& address = GetIpAddress()->GetAddress();
        const auto& otherAddress = other.GetIpAddress()->GetAddress();
        if (address != otherAddress) {
            return address < otherAddress;
        }
        if (GetPort() != other.GetPort()) {
            return GetPort() < other.GetPort();
        }
        return GetProtocol() < other.GetProtocol();
    }
};

}  // namespace network
}  // namespace tavrin
