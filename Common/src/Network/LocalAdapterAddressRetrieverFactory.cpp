#include "Common/Network/LocalAdapterAddressRetrieverFactory.h"

#include "Network/Apple/AppleMacAddressFromSockAddr.h"
#include "Network/Posix/PosixLocalAdapterAddressRetriever.h"

namespace tavrin {
namespace network {

LocalAdapterAddressRetrieverFactory::LocalAdapterAddressRetrieverFactory(
    const std::shared_ptr<const IIpAddressFactory>& ipAddressFactory)
    : ipAddressFactory_(ipAddressFactory) {}

std::shared_ptr<ILocalAdapterAddressRetriever> LocalAdapterAddressRetrieverFactory::CreateLocalAdapterAddressRetriever()
    const {
    const auto macAddressReader = std::make_shared<const apple::AppleMacAddressFromSockAddr>();
    return std::make_shared<posix::PosixLocalAdapterAddressRetriever>(ipAddressFactory_, macAddressReader);
}

}  // namespace network
}  // namespace tavrin
