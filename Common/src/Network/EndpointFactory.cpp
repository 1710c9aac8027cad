/*
 * Turns an address, a port and a protocol into an Endpoint by way of the matching I/O library
 * endpoint type, whose constructor overload sets the protocol. The address must not be null, as
 * both cases dereference it.
 */
#include "Common/Network/EndpointFactory.h"

#include "Common/Network/Endpoint.h"
#include "Common/System/Checks.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ip/udp.hpp>

namespace tavrin {
namespace network {

std::shared_ptr<IEndpoint> EndpointFactory::CreateEndpoint(const std::shared_ptr<IpAddress>& address, const Port& port,
                                                           ProtocolType protocol) const {
    switch (protocol) {
        case ProtocolType::kUdp:
            return std::make_shared<Endpoint>(boost::asio::ip::udp::endpoint(address->GetAddress(), port.GetValue()));
        case ProtocolType::kTcp:
            return std::make_shared<Endpoint>(boost::asio::ip::tcp::endpoint(address->GetAddress(), port.GetValue()));
    }
    // Only a value outside the two enumerators gets here, for example one cast from an integer.
    TAVRIN_FAIL("Tried to create an endpoint with an invalid Protocol Type [" << protocol << "]");
}

}  // namespace network
}  // namespace tavrin
