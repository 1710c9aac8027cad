#pragma once

#include "Common/Network/IEndpoint.h"

#include <memory>

namespace tavrin {
namespace network {

class IEndpointFactory {
public:
    virtual ~IEndpointFactory() = default;

    // A new endpoint holding its own copy of the address. Throws TavrinException for a protocol
    // other than TCP and UDP.
    virtual std::shared_ptr<IEndpoint> CreateEndpoint(const std::shared_ptr<IpAddress>& address, const Port& port,
                                                      ProtocolType protocol) const = 0;
};

}  // namespace network
}  // namespace tavrin
