#pragma once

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
};

}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
