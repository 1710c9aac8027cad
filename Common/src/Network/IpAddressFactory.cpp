#include "Common/Network/IpAddressFactory.h"

namespace tavrin {
namespace network {

bool IpAddressFactory::TryCreateIpAddress(const std::string& text, std::shared_ptr<IpAddress>* out) const {
    boost::system::error_code error;
    const auto address = boost::asio::ip::make_address(text, error);
    if (error) {
        return false;
    }
    *out = std::make_shared<IpAddress>(address);
    return true;
}

}  // namespace network
}  // namespace tavrin
