#pragma once

#include <string>

#include <boost/optional.hpp>

namespace tavrin {
namespace network {

class NetworkUtilities {
public:
    // Splits "address[:port]" where the address is an IPv4 text, a host name, a bare IPv6 text (no
    // port) or a bracketed IPv6 text. Checks the form only: no resolution, no range checks of the
    // parts or of the port beyond 32 bits. On false nothing is written, except that a port too
    // large for 32 bits leaves the address already written.
    static bool TryParseSocketAddress(const std::string& text, std::string* address,
                                      boost::optional<unsigned int>* port);
};

}  // namespace network
}  // namespace tavrin
