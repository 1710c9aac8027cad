#pragma once

#include "Common/Memory/Buffer2View.h"
#include "Common/Memory/IBuffer.h"
#include "Common/Network/SenderReceiverSocketAddressPair.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace rtcp {

// The receiving end of RTCP for the shared socket of one peer connection: every RTCP datagram that
// arrived over an established STUN connection, with its address pair. Never throws for a datagram.
class IRtcpMessageHandler {
public:
    virtual ~IRtcpMessageHandler() = default;

    virtual void HandleMessage(const std::shared_ptr<const memory::IBuffer>& datagram,
                               const std::shared_ptr<network::SenderReceiverSocketAddressPair>& addressPair) = 0;
    virtual void HandleMessage(const memory::Buffer2View<const uint8_t*>& datagram,
                               const std::shared_ptr<network::SenderReceiverSocketAddressPair>& addressPair) = 0;
};

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
