#pragma once

#include "Common/Network/AddressType.h"
#include "Common/Network/IIpAddressFactory.h"
#include "Common/Network/ILocalAdapterAddressRetriever.h"
#include "Network/Posix/IMacAddressFromSockAddr.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tavrin {
namespace network {
namespace posix {

// Walks the system's interface address list (getifaddrs) afresh on every call.
class PosixLocalAdapterAddressRetriever final : public ILocalAdapterAddressRetriever {
public:
    PosixLocalAdapterAddressRetriever(const std::shared_ptr<const IIpAddressFactory>& ipAddressFactory,
                                      const std::shared_ptr<const IMacAddressFromSockAddr>& macAddressReader);

    std::vector<std::shared_ptr<IpAddress>> RetrieveAddresses() const override;
    std::multimap<std::string, std::shared_ptr<IpAddress>> RetrieveAdapterNameToAddressCollection() const override;
    std::vector<std::string> RetrieveMacAddresses() const override;

    // (interface name, address text) in the order of the system's list.
    std::vector<std::pair<std::string, std::string>> GetAdapterNameToAddressStrings(AddressType type) const;

    void Print(std::ostream* stream) const override;

private:
    const std::shared_ptr<const IIpAddressFactory> ipAddressFactory_;
    const std::shared_ptr<const IMacAddressFromSockAddr> macAddressReader_;
};

}  // namespace posix
}  // namespace network
}  // namespace tavrin
