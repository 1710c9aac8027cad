#pragma once

#include "Common/Network/IIpAddressFactory.h"

namespace tavrin {
namespace network {

class IpAddressFactory final : public IIpAddressFactory {
public:
    bool TryCreateIpAddress(const std::string& text, std::shared_ptr<IpAddress>* out) const override;
};

}  // namespace network
}  // namespace tavrin
