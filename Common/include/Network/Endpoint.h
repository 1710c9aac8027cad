#pragma once

#include "Common/Network/IEndpoint.h"

// Declared only: users that build an Endpoint include <boost/asio/ip/udp.hpp> or tcp.hpp.
namespace boost {
namespace asio {
namespace ip {
template <typename InternetProtocol>
class basic_endpoint;
class tcp;
class udp;
}  // namespace ip
}  // namespace asio
}  // namespace boost

namespace tavrin {
namespace network {

// An endpoint built from a socket address of the I/O library; the protocol follows the address type.
class Endpoint final : public IEndpoint {
public:
    explicit Endpoint(const boost::asio::ip::basic_endpoint<boost::asio::ip::udp>& endpoint);
    explicit Endpoint(const boost::asio::ip::basic_endpoint<boost::asio::ip::tcp>& endpoint);

    const std::shared_ptr<IpAddress>& GetIpAddress() const override { return address_; }
    const Port& GetPort() const override { return port_; }
    const ProtocolType& GetProtocol() const override { return protocol_; }
    std::string GetName() const override;
    std::string GetCompactName() const override;

    void Print(std::ostream* stream) const override;

private:
    const std::shared_ptr<IpAddress> address_;
    const Port port_;
    const ProtocolType protocol_;
};

}  // namespace network
}  // namespace tavrin
