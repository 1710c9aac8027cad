#pragma once

#include "Network/IIpAddressFactory.h"
#include "Network/ILocalAdapterAddressRetriever.h"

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
