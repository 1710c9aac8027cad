#include "Common/Network/IpAddressAllowAllFilter.h"

namespace tavrin {
namespace network {

bool IpAddressAllowAllFilter::IsIpAddressAllowed(const std::shared_ptr<IpAddress>& /*address*/) const {
    return true;
}

}  // namespace network
}  // namespace tavrin
