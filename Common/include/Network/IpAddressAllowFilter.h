#pragma once

#include "Common/Network/IIpAddressFilter.h"

#include <string>
#include <unordered_set>
#include <vector>

namespace tavrin {
namespace network {

// Allows exactly the addresses whose standard text is listed (exact, case-sensitive comparison).
class IpAddressAllowFilter final : public IIpAddressFilter {
public:
    explicit IpAddressAllowFilter(const std::vector<std::string>& allowedAddresses);

    bool IsIpAddressAllowed(const std::shared_ptr<IpAddress>& address) const override;

private:
    const std::unordered_set<std::string> allowedAddresses_;
};

}  // namespace network
}  // namespace tavrin
