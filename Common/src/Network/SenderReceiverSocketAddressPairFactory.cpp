/*
 * Wraps the construction of an address pair in a factory call; the argument order is remote first,
 * then local, as in the pair's constructor.
 */
#include "Common/Network/SenderReceiverSocketAddressPairFactory.h"

namespace tavrin {
namespace network {

std::shared_ptr<SenderReceiverSocketAddressPair>
SenderReceiverSocketAddressPairFactory::CreateSenderReceiverSocketAddressPair(
    const std::shared_ptr<IEndpoint>& remoteEndpoint, const std::shared_ptr<IEndpoint>& localEndpoint) const {
    return std::make_shared<SenderReceiverSocketAddressPair>(remoteEndpoint, localEndpoint);
}

}  // namespace network
}  // namespace tavrin
