#pragma once

#include "Common/Network/IpAddress.h"

#include <memory>

namespace tavrin {
namespace network {

// Decides whether a local address may be used (for example when gathering candidates).
class IIpAddressFilter {
public:
    virtual ~IIpAddressFilter() = default;

    virtual bool IsIpAddressAllowed(const std::shared_ptr<IpAddress>& address) const = 0;
};

}  // namespace network
}  // namespace tavrin
