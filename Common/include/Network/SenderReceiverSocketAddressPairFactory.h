#pragma once

#include "Common/Network/SenderReceiverSocketAddressPair.h"

#include <memory>

namespace tavrin {
namespace network {

class SenderReceiverSocketAddressPairFactory {
public:
    std::shared_ptr<SenderReceiverSocketAddressPair> CreateSenderReceiverSocketAddressPair(
        const std::shared_ptr<IEndpoint>& remoteEndpoint, const std::shared_ptr<IEndpoint>& localEndpoint) const;
};

}  // namespace network
}  // namespace tavrin
