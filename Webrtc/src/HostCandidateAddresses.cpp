#include "Webrtc/HostCandidateAddresses.h"

#include <boost/asio/ip/address_v4.hpp>

#include <algorithm>

namespace tavrin {
namespace webrtc {

std::vector<std::shared_ptr<network::IpAddress>> HostCandidateAddresses::Select(
    const std::vector<std::shared_ptr<network::IpAddress>>& adapterAddresses) {
    std::vector<std::shared_ptr<network::IpAddress>> routable;
    std::vector<std::shared_ptr<network::IpAddress>> loopback;
    const auto add = [](std::vector<std::shared_ptr<network::IpAddress>>* list,
                        const std::shared_ptr<network::IpAddress>& address) {
        const bool listed =
            std::any_of(list->begin(), list->end(), [&](const std::shared_ptr<network::IpAddress>& kept) {
                return kept->GetAddress() == address->GetAddress();
            });
        if (!listed) {
            list->push_back(address);
        }
    };
    for (const auto& address : adapterAddresses) {
        if (address == nullptr || !address->GetAddress().is_v4() || address->GetAddress().is_unspecified()) {
            continue;
        }
        add(address->GetAddress().is_loopback() ? &loopback : &routable, address);
    }
    if (!routable.empty()) {
        return routable;
    }
    if (!loopback.empty()) {
        return loopback;
    }
    return {std::make_shared<network::IpAddress>(boost::asio::ip::address_v4::any())};
}

}  // namespace webrtc
}  // namespace tavrin
