#pragma once

#include "Common/Network/AddressType.h"
#include "Common/Network/IIpAddressFactory.h"
#include "Common/Network/ILocalAdapterAddressRetriever.h"
#include "Network/Posix/IMacAddressFromSockAddr.h"

#include <ifaddrs.h>

#include <functional>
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
    // Where the list comes from: the system's, or one a test gives.
    struct InterfaceAddressList {
        std::function<int(ifaddrs**)> get = &::getifaddrs;
        std::function<void(ifaddrs*)> release = &::freeifaddrs;
    };

    PosixLocalAdapterAddressRetriever(const std::shared_ptr<const IIpAddressFactory>& ipAddressFactory,
                                      const std::shared_ptr<const IMacAddressFromSockAddr>& macAddressReader);
    PosixLocalAdapterAddressRetriever(const std::shared_ptr<const IIpAddressFactory>& ipAddressFactory,
                                      const std::shared_ptr<const IMacAddressFromSockAddr>& macAddressReader,
                                      InterfaceAddressList interfaceAddressList);

    std::vector<std::shared_ptr<IpAddress>> RetrieveAddresses() const override;
    std::multimap<std::string, std::shared_ptr<IpAddress>> RetrieveAdapterNameToAddressCollection() const override;
    std::vector<std::string> RetrieveMacAddresses() const override;

    // (interface name, address text) in the order of the system's list.
    std::vector<std::pair<std::string, std::string>> GetAdapterNameToAddressStrings(AddressType type) const;

    void Print(std::ostream* stream) const override;

private:
    const std::shared_ptr<const IIpAddressFactory> ipAddressFactory_;
    const std::shared_ptr<const IMacAddressFromSockAddr> macAddressReader_;
    const InterfaceAddressList interfaceAddressList_;
};

}  // namespace posix
}  // namespace network
}  // namespace tavrin
