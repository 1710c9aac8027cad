#pragma once

#include "Common/Memory/Buffer2.h"
#include "Common/Network/ISocketReaderWriter.h"
#include "Common/Network/SenderReceiverSocketAddressPair.h"
#include "Protocol/Stun/Parsing/StunMessage.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace stun {

// Where the STUN dispatch of a TURN transport socket hands over the messages of the TURN methods
// (Allocate, Refresh, Data, CreatePermission), whatever their class.
class ITurnMessageHandler {
public:
    virtual ~ITurnMessageHandler() = default;

    // The pair is the one the message arrived on: the TURN server as sender, the local socket as
    // receiver. True when a TURN transaction took the message (or will, on the socket's dispatcher).
    virtual bool TryHandleMessage(const std::shared_ptr<parsing::StunMessage>& message,
                                  const std::shared_ptr<network::ISocketReaderWriter>& socket,
                                  const std::shared_ptr<network::SenderReceiverSocketAddressPair>& addressPair) = 0;

    // The media path's shortcut, tried on a datagram before it is parsed: true when it was a plain Data
    // indication for a known permission, delivered without building a message. False means nothing
    // was done, and the datagram goes the usual way (parsed, then TryHandleMessage).
    virtual bool TryHandleDataIndication(const memory::Buffer2& /*datagram*/,
                                         const std::shared_ptr<network::ISocketReaderWriter>& /*socket*/,
                                         const std::shared_ptr<network::SenderReceiverSocketAddressPair>& /*pair*/) {
        return false;
    }
};

}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
