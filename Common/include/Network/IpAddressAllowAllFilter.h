#pragma once

#include "Common/Network/IIpAddressFilter.h"

namespace tavrin {
namespace network {

class IpAddressAllowAllFilter final : public IIpAddressFilter {
public:
    bool IsIpAddressAllowed(const std::shared_ptr<IpAddress>& address) const override;
};

}  // namespace network
}  // namespace tavrin
