#pragma once

#include "Common/Network/ISocketReaderWriter.h"
#include "Common/Network/SenderReceiverSocketAddressPair.h"
#include "Protocol/Stun/Parsing/StunMessage.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace stun {

// One way of handling the ICE binding traffic of an address pair.
class IStunMessageHandlerStrategy {
public:
    virtual ~IStunMessageHandlerStrategy() = default;

    // True when the strategy took the message. The flag is the pair's: set once a finished handshake or
    // a discovered address was signalled for it.
    virtual bool TryHandleMessage(const std::shared_ptr<parsing::StunMessage>& message,
                                  const std::shared_ptr<network::ISocketReaderWriter>& socket,
                                  const std::shared_ptr<network::SenderReceiverSocketAddressPair>& pair,
                                  bool* handshakeFinishSignalled) = 0;
};

}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
