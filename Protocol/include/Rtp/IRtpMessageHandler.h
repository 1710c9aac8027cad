#pragma once

#include "Common/Memory/Buffer2.h"
#include "Common/Memory/IBuffer.h"
#include "Common/Network/ISocketReaderWriter.h"
#include "Common/Network/SenderReceiverSocketAddressPair.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace rtp {

// Receives the RTP datagrams of one socket registry and routes each to its stream.
class IRtpMessageHandler {
public:
    virtual ~IRtpMessageHandler() = default;

    virtual void HandleMessage(const std::shared_ptr<const memory::IBuffer>& buffer,
                               const std::shared_ptr<network::ISocketReaderWriter>& socket,
                               const std::shared_ptr<network::SenderReceiverSocketAddressPair>& addressPair) = 0;
    // The datagram's fragments are taken over, not copied.
    virtual void HandleMessage(memory::Buffer2&& buffer, const std::shared_ptr<network::ISocketReaderWriter>& socket,
                               const std::shared_ptr<network::SenderReceiverSocketAddressPair>& addressPair) = 0;
};

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
