#pragma once

#include "Common/Memory/Buffer2View.h"
#include "Common/Network/ISocketReaderWriter.h"
#include "Common/Network/SenderReceiverSocketAddressPair.h"

#include <cstdint>
#include <memory>

namespace tavrin {
namespace webrtc {

// Where a peer connection's received RTP datagrams go, on the socket's own dispatcher.
class IRtpMessageHandlerManager {
public:
    virtual ~IRtpMessageHandlerManager() = default;

    // One RTP datagram, which the handler may rewrite in place; valid only during the call.
    virtual void HandleMessage(const memory::Buffer2View<uint8_t*>& packet,
                               const std::shared_ptr<network::ISocketReaderWriter>& socket,
                               const std::shared_ptr<network::SenderReceiverSocketAddressPair>& addresses) = 0;
};

}  // namespace webrtc
}  // namespace tavrin
