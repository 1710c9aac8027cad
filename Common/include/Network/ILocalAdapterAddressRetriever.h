#pragma once

#include "Common/Network/IpAddress.h"
#include "Common/System/IPrintable.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace network {

// The addresses of the device's network interfaces, as the system lists them at the time of the call.
class ILocalAdapterAddressRetriever : public system::IPrintable {
public:
    ~ILocalAdapterAddressRetriever() override = default;

    // IPv4 and IPv6 addresses of every interface (down and loopback ones included), in the system's order.
    virtual std::vector<std::shared_ptr<IpAddress>> RetrieveAddresses() const = 0;
    // The same addresses under their interface names (names in byte-wise order).
    virtual std::multimap<std::string, std::shared_ptr<IpAddress>> RetrieveAdapterNameToAddressCollection() const = 0;
    // Link-layer addresses as "0A:1B:2C:3D:4E:5F" texts.
    virtual std::vector<std::string> RetrieveMacAddresses() const = 0;
};

}  // namespace network
}  // namespace tavrin
