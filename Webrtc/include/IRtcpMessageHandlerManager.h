#pragma once

#include "Common/Memory/Buffer2View.h"
#include "Common/Network/SenderReceiverSocketAddressPair.h"

#include <cstdint>
#include <memory>

namespace tavrin {
namespace webrtc {

// Where a peer connection's received RTCP datagrams go, on the socket's own dispatcher.
class IRtcpMessageHandlerManager {
public:
    virtual ~IRtcpMessageHandlerManager() = default;

    // One (S)RTCP compound datagram; valid only during the call.
    virtual void HandleMessage(const memory::Buffer2View<const uint8_t*>& packet,
                               const std::shared_ptr<network::SenderReceiverSocketAddressPair>& addresses) = 0;
};

}  // namespace webrtc
}  // namespace tavrin
