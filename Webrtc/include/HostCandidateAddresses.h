#pragma once

#include "Common/Network/IpAddress.h"

#include <memory>
#include <vector>

namespace tavrin {
namespace webrtc {

// The addresses a local description names as its connection address and host candidates when none is
// configured. The connection's socket is bound to the IPv4 any-address, so they are the device's IPv4
// adapter addresses, each once and in the adapters' order, without the loopback ones (RFC 8445, section
// 5.1.1.1); a device with nothing else gets its loopback addresses, and one without any IPv4 address the
// unspecified address.
class HostCandidateAddresses {
public:
    static std::vector<std::shared_ptr<network::IpAddress>> Select(
        const std::vector<std::shared_ptr<network::IpAddress>>& adapterAddresses);
};

}  // namespace webrtc
}  // namespace tavrin
