#pragma once

#include "Common/Network/IIpAddressFactory.h"
#include "Common/Network/ILocalAdapterAddressRetriever.h"

#include <memory>

namespace tavrin {
namespace network {

class LocalAdapterAddressRetrieverFactory {
public:
    explicit LocalAdapterAddressRetrieverFactory(const std::shared_ptr<const IIpAddressFactory>& ipAddressFactory);

    std::shared_ptr<ILocalAdapterAddressRetriever> CreateLocalAdapterAddressRetriever() const;

private:
    const std::shared_ptr<const IIpAddressFactory> ipAddressFactory_;
};

}  // namespace network
}  // namespace tavrin
