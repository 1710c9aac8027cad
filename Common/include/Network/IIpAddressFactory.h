#pragma once

#include "Common/Network/IpAddress.h"

#include <memory>
#include <string>

namespace tavrin {
namespace network {

class IIpAddressFactory {
public:
    virtual ~IIpAddressFactory() = default;

    // Parses an IPv4 dotted-quad or IPv6 text (optionally "%scope"); no brackets, ports, blanks or
    // host names. On false *out is left as it was.
    virtual bool TryCreateIpAddress(const std::string& text, std::shared_ptr<IpAddress>* out) const = 0;
};

}  // namespace network
}  // namespace tavrin
