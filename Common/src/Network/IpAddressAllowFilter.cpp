#include "Common/Network/IpAddressAllowFilter.h"

namespace tavrin {
namespace network {

IpAddressAllowFilter::IpAddressAllowFilter(const std::vector<std::string>& allowedAddresses)
    : allowedAddresses_(allowedAddresses.begin(), allowedAddresses.end()) {}

bool IpAddressAllowFilter::IsIpAddressAllowed(const std::shared_ptr<IpAddress>& address) const {
    return allowedAddresses_.count(address->ToString()) != 0;
}

}  // namespace network
}  // namespace tavrin
