#pragma once

#include "Protocol/Stun/IStunMessageHandlerStrategy.h"

#include <initializer_list>
#include <memory>
#include <vector>

namespace tavrin {
namespace protocol {
namespace stun {

// Tries its strategies in order until one takes the message.
class StunMessageHandlerCompositeStrategy final : public IStunMessageHandlerStrategy {
public:
    StunMessageHandlerCompositeStrategy(std::initializer_list<std::shared_ptr<IStunMessageHandlerStrategy>> strategies)
        : strategies_(strategies) {}

    bool TryHandleMessage(const std::shared_ptr<parsing::StunMessage>& message,
                          const std::shared_ptr<network::ISocketReaderWriter>& socket,
                          const std::shared_ptr<network::SenderReceiverSocketAddressPair>& pair,
                          bool* handshakeFinishSignalled) override {
        for (const auto& strategy : strategies_) {
            if (strategy->TryHandleMessage(message, socket, pair, handshakeFinishSignalled)) {
                return true;
            }
        }
        return false;
    }

private:
    const std::vector<std::shared_ptr<IStunMessageHandlerStrategy>> strategies_;
};

}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
