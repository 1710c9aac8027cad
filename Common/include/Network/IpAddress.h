#pragma once

#include <ostream>
#include <string>

#include <boost/asio/ip/address.hpp>

namespace tavrin {
namespace network {

// An IPv4 or IPv6 address with its standard text (dotted decimal, or compressed IPv6 with a
// "%scope" suffix when scoped; never bracketed). Immutable; shared by pointer.
class IpAddress {
public:
    explicit IpAddress(const boost::asio::ip::address& address);

    const boost::asio::ip::address& GetAddress() const { return address_; }
    const std::string& ToString() const { return text_; }

private:
    const boost::asio::ip::address address_;
    const std::string text_;
};

inline std::ostream& operator<<(std::ostream& stream, const IpAddress& address) {
    return stream << "IpAddress[" << address.ToString() << "]";
}

}  // namespace network
}  // namespace tavrin
