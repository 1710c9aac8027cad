/*
 * Makes endpoints from an address, port and protocol, handed out as IEndpoint; it adds no state of
 * its own.
 */
#pragma once

#include "Common/Network/IEndpointFactory.h"

namespace tavrin {
namespace network {

class EndpointFactory final : public IEndpointFactory {
public:
    std::shared_ptr<IEndpoint> CreateEndpoint(const std::shared_ptr<IpAddress>& address, const Port& port,
                                              ProtocolType protocol) const override;
};

}  // namespace network
}  // namespace tavrin
